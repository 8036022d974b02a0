#include "helplauncher/Unit1.h"

#include "rtl/format.h"
#include "vcl/application.h"
#include "win/help_engine.h"
#include "win/message_box.h"

namespace helplauncher {

using namespace vcl;

VCL_METHODS_IMPLEMENT(TForm1, Method<&TForm1::FormCreate>("FormCreate"), Method<&TForm1::FormShow>("FormShow"));
VCL_CLASS_IMPLEMENT(TForm1);

TForm1* Form1 = nullptr;

namespace {

constexpr size_t kMaxMacroLength = 255;

// Letters, digits, "_", "." and "-" only: the id goes into a help macro, where a quote
// or a bracket would end the jump and start macros of its own.
bool IsPlainTopicId(const AnsiString& topic) {
  if (topic.empty()) return false;
  for (char c : topic) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                 c == '.' || c == '-';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

void TForm1::FormCreate(TObject*) {
  SetWidth(0);
  SetHeight(0);
}

void TForm1::FormShow(TObject*) {
  if (ParamCount() < 2) {
    Close();
    return;
  }
  AnsiString topic = ParamStr(2);
  if (topic != "hlpindex" && !IsPlainTopicId(topic)) {
    // The plain box: the launcher's screen shows no window (platform/vcl/screenless).
    win::ShowPlainMessage(rtl::Format("\"%s\" is not a help topic id", {topic}), Application->Title());
    Close();
    return;
  }
  Application->SetHelpFile(ParamStr(1));
  const char* helpFile = Application->HelpFile().c_str();
  // The request is the main form's: the engine knows whose help it opens.
  win::HWND owner = Handle();
  bool served = false;
  if (topic == "hlpindex") {
    served = win::WinHelp(owner, helpFile, win::HELP_FINDER, 0);
  } else if (win::WinHelp(owner, helpFile, win::HELP_CONTENTS, 0)) {
    AnsiString macro = rtl::Format("JumpID(\"\",\"%s\")", {topic}).substr(0, kMaxMacroLength);
    served = win::WinHelp(owner, helpFile, win::HELP_COMMAND, reinterpret_cast<uintptr_t>(macro.c_str()));
  }
  // The exit status tells whether the help engine took the request.
  if (!served) vcl::ExitCode = 1;
  // With the help file cleared the application does not close the help window (HELP_QUIT).
  Application->SetHelpFile("");
  Close();
}

}  // namespace helplauncher
