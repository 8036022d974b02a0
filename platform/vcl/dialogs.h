// Message boxes, the input prompt and the disk prompt. With a display each is a
// real modal dialog form ("MessageBox", "InputQuery", "DiskPrompt"); headless there
// is nothing to show. When a script is in use (win/script.h) the answer comes from
// it in both modes, and the dialog on the screen is closed with it:
// - a message box that offers more than one button takes the next "answer NAME"
//   line (NAME one of Yes, No, OK, Cancel, Abort, Retry, Ignore); a box with one
//   button needs none;
// - the input prompt takes the next "input TEXT" line: TEXT is entered and
//   confirmed ("input cancel" cancels);
// - the disk prompt takes the next "disk N" line: medium N goes into the drive,
//   then OK.
// A prompt with no answer left, or an answer it does not offer (the valid ones are
// listed), raises win::EScriptError at once. Headless without a script, a prompt
// that needs an answer fails the same way; with a display and no script, the user
// answers. Each message box is recorded in the machine's "messages.log"
// (win/message_box.h), in the code page it was shown in.
#pragma once
#include <functional>

#include "vcl/controls.h"

namespace vcl {

// The charset in which a message box and the input prompt show their texts: that of
// the form in front, which raised them; a form of the default charset (the layer's
// dialogs and the folder browser, which show the machine's own names) or none in
// front leaves it to the program (SetFormlessMessageCharset), else DEFAULT_CHARSET,
// the machine's code page.
int MessageCharset();
void SetFormlessMessageCharset(std::function<int()> charset);

VCL_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
VCL_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

// The modal result of the button chosen (mrYes, mrNo, mrOk, ...).
TModalResult MessageDlg(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// A box with the message and an OK button.
void ShowMessage(const AnsiString& message);
// True with value set to the text entered; false, value unchanged, when cancelled.
bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value);
// A disk prompt for drive ("A:"): a message box of the type with OK and Cancel; true
// for OK, and the drive then holds the medium the machine records (a person changes
// it with `machine insert`). A scripted "disk N" answers it by putting medium N into
// the drive.
bool AskForDisk(const AnsiString& message, const AnsiString& drive, TMsgDlgType type);

}  // namespace vcl
