// The status window's component: a stack of texts that the install run pushes
// (evStatusPush) and pops (evStatusPop). The window shows the top text, centred
// across the screen and as wide as the text, and hides when the stack is empty.
#pragma once
#include "vcl/string_list.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TInstallStatusDlg : public TCustomBaseInstallDlg {
  VCL_CLASS(TInstallStatusDlg, TCustomBaseInstallDlg)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  vcl::TClass FormClass() override;
  // Translates the shown text from English, which it stays in between showings.
  void Translate() override;
  void HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) override;

  void ShowStatus();
  void HideStatus();

  AnsiString CurrentMessage;
  vcl::TStrings* MessageStack() const { return messageStack_; }

private:
  vcl::TStrings* messageStack_;
};

}  // namespace wizard
