// Message boxes, headless. The answer to a question comes from the script named by
// TAMBERLY_SCRIPT: its "answer NAME" lines (NAME one of the button names: Yes, No,
// OK, Cancel, Abort, Retry, Ignore) are taken in order, one per message box that
// offers more than one button. A box with a single button needs no answer. A
// question with no answer left, or an answer that is not one of its buttons, raises
// win::EScriptError naming the message at once. Each box shown is appended to the
// machine's "messages.log" as one line: the message, a tab, the answer.
#pragma once
#include "vcl/controls.h"

namespace vcl {

VCL_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
VCL_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// The modal result of the button chosen (mrYes, mrNo, mrOk, ...).
TModalResult MessageDlg(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// A box with the message and an OK button.
void ShowMessage(const AnsiString& message);
// A disk prompt for drive with OK and Cancel; true for OK. A scripted "disk N"
// answers it by putting medium N into the drive.
bool DiskPrompt(const AnsiString& message, const AnsiString& drive);

}  // namespace vcl
