#include "vcl/dialogs.h"

#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "rtl/format.h"
#include "win/machine.h"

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

// The script's answers not yet taken, loaded on first use.
std::optional<std::vector<std::string>>& Answers() {
  static std::optional<std::vector<std::string>> answers;
  return answers;
}
size_t nextAnswer = 0;

std::vector<std::string>& LoadedAnswers() {
  auto& answers = Answers();
  if (!answers) {
    answers.emplace();
    nextAnswer = 0;
    if (const char* path = ::getenv("TAMBERLY_SCRIPT")) {
      std::ifstream in(path);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("answer ", 0) == 0) answers->push_back(line.substr(7));
      }
    }
  }
  return *answers;
}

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
    std::vector<std::string>& answers = LoadedAnswers();
    if (nextAnswer >= answers.size())
      throw EScriptError(rtl::Format("No scripted answer to the message box \"%s\"", {message}));
    const std::string& answer = answers[nextAnswer++];
    for (const Button* b : offered)
      if (answer == b->name) chosen = b;
    if (!chosen)
      throw EScriptError(rtl::Format("Scripted answer %s is not a button of the message box \"%s\"",
                                     {AnsiString(answer), message}));
  }
  Record(message, chosen->name);
  return chosen->result;
}

void ShowMessage(const AnsiString& message) { MessageDlg(message, mtCustom, {mbOK}, 0); }

void ResetScript() { Answers().reset(); }

}  // namespace vcl
