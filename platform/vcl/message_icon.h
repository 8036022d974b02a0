// The icon a message box shows for its kind, as the system's boxes show theirs
// (MB_ICONHAND, MB_ICONEXCLAMATION, MB_ICONASTERISK, MB_ICONQUESTION): a red disc with
// a white cross for an error, a yellow triangle with "!" for a warning, a blue disc
// with "i" for information and with "?" for a confirmation.
#pragma once
#include "vcl/controls.h"
#include "vcl/dialogs.h"

namespace vcl {

class TMessageIcon : public TGraphicControl {
  VCL_CLASS(TMessageIcon, TGraphicControl)
public:
  void Construct(TComponent* owner) override;  // 32 x 32
  TMsgDlgType Kind;

protected:
  void Paint() override;
};

}  // namespace vcl
