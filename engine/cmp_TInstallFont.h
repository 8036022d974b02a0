// Fonts: an install file that is always written under a fresh numbered name
// (SYMBOL.TTF becomes SYMBOL1.TTF, SYMBOL2.TTF, ...), added to the running system's
// font table at once and entered under Windows' Fonts key so that it is loaded after
// every restart.
#pragma once
#include "engine/cmp_TInstallFile.h"

namespace engine {

TRANSLATOR_DECLARE_IEXCEPTION(IEInstallFont, translator::IException);

class TInstallFont : public TCustomInstallFile {
  VCL_CLASS(TInstallFont, TCustomInstallFile)
public:
  void Construct(vcl::TComponent* owner) override;
  // The inherited install step, then the font's registration with the system, also
  // when the step kept the old file or was skipped.
  void Install() override;
  // The replacing events, then the first numbered name free in the directory; an
  // existing font file is never deleted or replaced.
  void PrepareDestination() override;
  void SetFileType(TInstallFileType value) override;  // always iftNormal

  AnsiString FontName;

private:
  // Goes back to the product's earlier copy of the font, when the record named one
  // before this run in the same folder that is byte for byte the copy just written,
  // which goes again.
  void KeepEarlierCopy();
  bool AnotherFileGoesTo(const AnsiString& path);  // another install file's destination

  AnsiString freshName_;  // the name the last install step chose and wrote the font under
};

}  // namespace engine
