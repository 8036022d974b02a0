#include "vcl/dialogs.h"

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "win/machine.h"
#include "win/removable_media.h"
#include "win/script.h"

namespace vcl {

namespace {

struct Button {
  TMsgDlgBtn button;
  const char* name;
  TModalResult result;
};

constexpr Button kButtons[] = {{mbYes, "Yes", mrYes},       {mbNo, "No", mrNo},
                               {mbOK, "OK", mrOk},          {mbCancel, "Cancel", mrCancel},
                               {mbAbort, "Abort", mrAbort}, {mbRetry, "Retry", mrRetry},
                               {mbIgnore, "Ignore", mrIgnore}};

void Record(const AnsiString& message, const char* answer) {
  std::ofstream(win::CurrentMachine().Root() + "/messages.log", std::ios::app) << message << '\t' << answer << '\n';
}

}  // namespace

TModalResult MessageDlg(const AnsiString& message, TMsgDlgType, TMsgDlgButtons buttons, int) {
  std::vector<const Button*> offered;
  for (const Button& b : kButtons)
    if (buttons.Contains(b.button)) offered.push_back(&b);
  if (offered.empty()) offered.push_back(&kButtons[2]);
  const Button* chosen = offered.size() == 1 ? offered[0] : nullptr;
  if (!chosen) {
    const std::optional<std::string> answer = win::TakeScriptAnswer("answer");
    if (!answer)
      throw win::EScriptError(rtl::Format("No scripted answer to the message box \"%s\"", {message}));
    for (const Button* b : offered)
      if (*answer == b->name) chosen = b;
    if (!chosen)
      throw win::EScriptError(rtl::Format("Scripted answer %s is not a button of the message box \"%s\"",
                                          {AnsiString(*answer), message}));
  }
  Record(message, chosen->name);
  return chosen->result;
}

void ShowMessage(const AnsiString& message) { MessageDlg(message, mtCustom, {mbOK}, 0); }

bool DiskPrompt(const AnsiString& message, const AnsiString& drive) {
  if (const std::optional<std::string> answer = win::TakeScriptAnswer("disk")) {
    int medium = 0;
    if (!rtl::TryStrToInt(*answer, medium) || !win::InsertMedium(drive, medium))
      throw win::EScriptError(rtl::Format("Scripted answer \"disk %s\" to the disk prompt \"%s\" puts no medium into %s",
                                          {AnsiString(*answer), message, drive}));
    Record(message, ("disk " + *answer).c_str());
    return true;
  }
  return MessageDlg(message, mtConfirmation, {mbOK, mbCancel}, 0) == mrOk;
}

}  // namespace vcl
