// The uninstaller program as an install file: it installs like any file and, in
// place of a File value, registers the product with Add/Remove Programs: the
// record's "DisplayName" and the "UninstallString" that runs the installed
// uninstaller with the product name as its parameters.
#pragma once
#include "engine/cmp_TInstallFile.h"

namespace engine {

TRANSLATOR_DECLARE_IEXCEPTION(IEUninstallEXE, translator::IException);

inline constexpr const char* kUninstallerFileName = "uninstall.exe";

class TUninstallEXE : public TCustomInstallFile {
  VCL_CLASS(TUninstallEXE, TCustomInstallFile)
public:
  // A net file; at design time it takes the uninstaller from the toolkit's directory
  // when that holds one.
  void Construct(vcl::TComponent* owner) override;
  // The driver no longer adds an uninstaller of its own accord.
  void Destroy() override;
  // "DisplayName" and "UninstallString" at the record key; IEUninstallEXE without
  // an install driver.
  void WriteUninstallInfo(const AnsiString& recordKey) override;
  bool ListedByPath() const override { return false; }
};

}  // namespace engine
