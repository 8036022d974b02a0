// The program-folder page's dialog component: ties the page to a shortcut group (the
// main one by default) and shows it alone just before the group makes its folder.
#pragma once
#include "engine/cmp_TInstallShellLink.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TSelectFolderDlg : public TBaseInstallDlg {
  VCL_CLASS(TSelectFolderDlg, TBaseInstallDlg)
public:
  void Construct(vcl::TComponent* owner) override;
  vcl::TClass FormClass() override;
  void AssignDialogProperties() override;
  bool ShowDialog() override;
  void HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) override;

  // The Container as a shortcut group; Exception when it holds something else.
  virtual engine::TCustomShellLinkGroup* GetShellLinkGroup() const;
  virtual void SetShellLinkGroup(engine::TCustomShellLinkGroup* value);
};

}  // namespace wizard
