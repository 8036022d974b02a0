/*
 * Builds the message, input and disk dialogs as forms made at run time, or answers them from a
 * script when one is running or no display is active. MessageDlg and InputQuery first take any
 * scripted answer. When the display is active they show a Dialog form, and a scripted answer then
 * closes it once it is up; without a display the scripted answer is the result. The chosen button
 * is recorded with the code page of the charset the dialog used. That charset comes from the form
 * in front, or else from the hook set through SetFormlessMessageCharset.
 */
#include "vcl/dialogs.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rtl/format.h"
#include "vcl/application.h"
#include "vcl/display.h"
#include "vcl/forms.h"
#include "vcl/message_icon.h"
#include "win/message_box.h"
#include "win/removable_media.h"
#include "win/script.h"

namespace vcl {

namespace {

struct Button {
  TMsgDlgBtn button;
  const char* name;
  TModalResult result;
};

// Buttons go into a row in this order. Entry 2, OK, is the fallback when no button is asked for.
constexpr Button kButtons[] = {{mbYes, "Yes", mrYes},       {mbNo, "No", mrNo},
                               {mbOK, "OK", mrOk},          {mbCancel, "Cancel", mrCancel},
                               {mbAbort, "Abort", mrAbort}, {mbRetry, "Retry", mrRetry},
                               {mbIgnore, "Ignore", mrIgnore}};
// Indexed by TMsgDlgType, so the order here has to follow that enum's order.
constexpr const char* kCaptions[] = {"Warning", "Error", "Information", "Confirm", ""};
constexpr int kButtonWidth = 75, kButtonHeight = 25, kMargin = 12, kIconSize = 32;

// A non-empty script path means dialog answers come from the script, even when a display is
// active.
bool Scripted() { return !win::ScriptPath().empty(); }

// Consulted only when no form in front has a charset of its own; it stays empty until
// SetFormlessMessageCharset is called.
std::function<int()> formlessCharset;

// A dialog form of its own, freed when the scope ends.
class Dialog {
public:
  // The form has no owner, so the destructor's Free is what releases it and every control Add
  // creates on it.
  Dialog(const char* name, const AnsiString& caption, int charset) : form_(TCustomForm::CreateNew<TForm>(nullptr)) {
    form_->SetName(name);
    form_->Font()->SetCharset(charset);
    form_->SetCaption(caption);
    form_->SetBorderStyle(bsDialog);
    form_->Position = poScreenCenter;
  }
  ~Dialog() { form_->Free(); }
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  TForm* Form() const { return form_; }
  template <class T> T* Add(const AnsiString& name, int left, int top, int width, int height) {
    T* control = T::Create(form_);
    control->SetName(name);
    control->SetBounds(left, top, width, height);
    control->SetParent(form_);
    return control;
  }
  // A row of buttons centred below top; the form's client area ends below them.
  // Enter presses the one of the first result, Escape that of the second.
  void AddButtons(const std::vector<std::pair<AnsiString, TModalResult>>& buttons, int top, int minWidth,
                  TModalResult defaultResult, TModalResult cancelResult) {
    // Three buttons give a row of 3*(75+8)-8 = 241. The width is then max(minWidth, 265), and the
    // row starts at (265-241)/2 = 12 when minWidth is smaller.
    int row = static_cast<int>(buttons.size()) * (kButtonWidth + 8) - 8;
    int width = std::max(minWidth, row + 2 * kMargin);
    form_->SetClientWidth(width);
    form_->SetClientHeight(top + kButtonHeight + kMargin);
    int left = (width - row) / 2;
    for (const auto& [caption, result] : buttons) {
      AnsiString name;
      // Accelerator marks are dropped from the name, so a caption of "&Yes" names the button Yes.
      for (char c : caption)
        if (c != '&') name += c;
      TButton* button = Add<TButton>(name, left, top, kButtonWidth, kButtonHeight);
      button->SetCaption(caption);
      button->ModalResult = result;
      button->Default = result == defaultResult;
      // The default button also takes the focus, so Enter reaches it.
      if (button->Default) form_->SetActiveControl(button);
      button->Cancel = result == cancelResult;
      left += kButtonWidth + 8;
    }
  }
  // Shows the dialog; a scripted answer closes it with result once it is up.
  TModalResult Run(std::optional<TModalResult> scripted) {
    if (scripted) {
      TForm* form = form_;
      TModalResult result = *scripted;
      // Posted, so it runs only after ShowModal has the form up. If the form is gone by then, the
      // HasForm check leaves the result alone.
      Application->PostMessage([form, result]() {
        if (Screen && Screen->HasForm(form)) form->ModalResult = result;
      });
    }
    return form_->ShowModal();
  }

private:
  TForm* form_;
};

AnsiString ValidNames(const std::vector<const Button*>& offered) {
  AnsiString names;
  for (const Button* b : offered) names += AnsiString(names.empty() ? "" : ", ") + b->name;
  return names;
}

}  // namespace

int MessageCharset() {
  TCustomForm* front = Screen ? Screen->FormInFront() : nullptr;
  if (front && front->Font()->Charset() != DEFAULT_CHARSET) return front->Font()->Charset();
  return formlessCharset ? formlessCharset() : DEFAULT_CHARSET;
}

void SetFormlessMessageCharset(std::function<int()> charset) { formlessCharset = std::move(charset); }

TModalResult MessageDlg(const AnsiString& message, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  std::vector<const Button*> offered;
  for (const Button& b : kButtons)
    if (buttons.Contains(b.button)) offered.push_back(&b);
  // A call that asks for no buttons gets OK alone.
  if (offered.empty()) offered.push_back(&kButtons[2]);
  const Button* chosen = nullptr;
  bool needsScript = Scripted() || !display::Active();
  // A lone button needs no scripted answer, because it is the only possible outcome.
  if (offered.size() == 1 && needsScript) {
    chosen = offered[0];
  } else if (needsScript) {
    const std::optional<std::string> answer = win::TakeScriptAnswer("answer");
    if (!answer)
      throw win::EScriptError(rtl::Format("No scripted answer to the message box \"%s\" (script %s)",
                                          {message, AnsiString(win::ScriptPath())}));
    // The answer must equal a button name exactly, such as "Yes" or "Cancel".
    for (const Button* b : offered)
      if (*answer == b->name) chosen = b;
    if (!chosen)
      throw win::EScriptError(rtl::Format("Scripted answer %s is not a button of the message box \"%s\"; valid: %s",
                                          {AnsiString(*answer), message, ValidNames(offered)}));
  }
  const int charset = MessageCharset();
  // Without a display, the button chosen from the script is the result as it stands.
  if (display::Active()) {
    Dialog dialog("MessageBox", type == mtCustom && Application ? Application->Title() : kCaptions[type], charset);
    const bool iconed = type != mtCustom;  // a custom box shows no icon
    if (iconed) dialog.Add<TMessageIcon>("Icon", kMargin, kMargin, kIconSize, kIconSize)->Kind = type;
    const int textLeft = iconed ? 2 * kMargin + kIconSize : 2 * kMargin;
    TLabel* label = dialog.Add<TLabel>("Message", textLeft, 2 * kMargin, 0, 0);
    label->SetShowAccelChar(false);
    // Wrapped between words at about five eighths of the screen, as the system's boxes are.
    label->SetWordWrap(true);
    // The first width only sets the wrap limit. A 900-pixel message on a 1024-pixel screen wraps
    // at 640, and the label then shrinks to its widest wrapped line.
    label->SetWidth(std::min(TextExtentOf(*label->Font(), message).cx, Screen->Width() * 5 / 8));
    label->SetCaption(message);
    int widest = 0;
    for (const AnsiString& line : label->TextLines()) widest = std::max(widest, TextExtentOf(*label->Font(), line).cx);
    label->SetWidth(widest);
    std::vector<std::pair<AnsiString, TModalResult>> row;
    for (const Button* b : offered) row.push_back({b->name, b->result});
    // As the class library's message dialog: OK, else Yes, else the first button is
    // the default; Cancel, else No, else OK answers Escape.
    auto offers = [&](TMsgDlgBtn button) { return buttons.Contains(button); };
    TModalResult defaultResult = offers(mbOK) ? mrOk : offers(mbYes) ? mrYes : offered[0]->result;
    // With Yes and No alone, Enter gives Yes and Escape gives No. With Abort, Retry and Ignore,
    // Abort is the default and Escape answers nothing.
    TModalResult cancelResult = offers(mbCancel) ? mrCancel : offers(mbNo) ? mrNo : offers(mbOK) ? mrOk : mrNone;
    // The buttons start below whichever reaches lower, the text or the icon.
    const int textBottom = std::max(label->Top() + label->Height(), iconed ? kMargin + kIconSize : 0);
    // The minimum width keeps the client area wide enough for the label and its right margin.
    dialog.AddButtons(row, textBottom + 2 * kMargin, label->Left() + label->Width() + 2 * kMargin, defaultResult,
                      cancelResult);
    TModalResult result = dialog.Run(chosen ? std::optional<TModalResult>(chosen->result) : std::nullopt);
    // The modal result is mapped back to the offered button that returns it.
    chosen = nullptr;
    for (const Button* b : offered)
      if (b->result == result) chosen = b;
    if (!chosen) chosen = offered.back();  // closed without a button: the last one, as the system does
  }
  // Recorded whether the answer came from the shown dialog or straight from the script.
  win::RecordMessageBox(message, CharsetCodePage(charset), chosen->name);
  return chosen->result;
}

void ShowMessage(const AnsiString& message) { MessageDlg(message, mtCustom, {mbOK}, 0); }

bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
  std::optional<std::string> answer;
  if (Scripted() || !display::Active()) {
    answer = win::TakeScriptAnswer("input");
    if (!answer)
      throw win::EScriptError(rtl::Format("No scripted answer to the input prompt \"%s\" (script %s)",
                                          {caption, AnsiString(win::ScriptPath())}));
  }
  // The scripted word "cancel" stands for pressing Cancel. Any other answer is the text to enter.
  bool cancelled = answer && *answer == "cancel";
  if (display::Active()) {
    Dialog dialog("InputQuery", caption, MessageCharset());
    TLabel* label = dialog.Add<TLabel>("Prompt", kMargin, kMargin, 0, 0);
    label->SetCaption(prompt);
    TEdit* edit = dialog.Add<TEdit>("Value", kMargin, label->Top() + label->Height() + 4, 233, 21);
    edit->Font()->SetCharset(DEFAULT_CHARSET);  // the value is the machine's text, such as a folder name
    // A scripted value fills the edit; otherwise the edit shows the caller's current value.
    edit->SetText(answer && !cancelled ? AnsiString(*answer) : value);
    dialog.AddButtons({{"OK", mrOk}, {"Cancel", mrCancel}}, edit->Top() + edit->Height() + kMargin,
                      edit->Width() + 2 * kMargin, mrOk, mrCancel);
    dialog.Form()->SetActiveControl(edit);  // typed into at once; Enter still presses OK
    std::optional<TModalResult> scripted;
    if (answer) scripted = cancelled ? mrCancel : mrOk;
    // The caller's value is changed only when the dialog ends with OK.
    if (dialog.Run(scripted) != mrOk) return false;
    value = edit->Text();
    return true;
  }
  // Only the headless path reaches this point, and there an answer was required above.
  if (cancelled) return false;
  value = *answer;
  return true;
}

bool AskForDisk(const AnsiString& message, const AnsiString& drive, TMsgDlgType type) {
  // A scripted disk number puts that medium into the drive without showing any prompt. The
  // exchange is still recorded like a message box.
  if (const std::optional<int> medium = win::TakeScriptedDisk(drive)) {
    if (!win::InsertMedium(drive, *medium))
      throw win::EScriptError(rtl::Format("Scripted answer \"disk %d\" to the disk prompt \"%s\" puts no medium into %s",
                                          {*medium, message, drive}));
    win::RecordMessageBox(message, CharsetCodePage(MessageCharset()), ("disk " + std::to_string(*medium)).c_str());
    return true;
  }
  // Every result other than OK, including Cancel and closing the box, declines the disk.
  if (MessageDlg(message, type, {mbOK, mbCancel}, 0) != mrOk) return false;
  // The person changed the disk meanwhile, through the machine.
  win::FollowInsertedMedium(drive);
  return true;
}

}  // namespace vcl
