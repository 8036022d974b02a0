#include "helplauncher/Unit1.h"

#include "rtl/format.h"
#include "vcl/application.h"
#include "win/help_engine.h"

namespace helplauncher {

using namespace vcl;

VCL_METHODS_IMPLEMENT(TForm1, Method<&TForm1::FormCreate>("FormCreate"), Method<&TForm1::FormShow>("FormShow"));
VCL_CLASS_IMPLEMENT(TForm1);

TForm1* Form1 = nullptr;

namespace {
constexpr size_t kMaxMacroLength = 255;
}

void TForm1::FormCreate(TObject*) {
  SetWidth(0);
  SetHeight(0);
}

void TForm1::FormShow(TObject*) {
  if (ParamCount() < 2) {
    Close();
    return;
  }
  Application->SetHelpFile(ParamStr(1));
  const char* helpFile = Application->HelpFile().c_str();
  AnsiString topic = ParamStr(2);
  if (topic == "hlpindex") {
    win::WinHelp(nullptr, helpFile, win::HELP_FINDER, 0);
  } else if (win::WinHelp(nullptr, helpFile, win::HELP_CONTENTS, 0)) {
    AnsiString macro = rtl::Format("JumpID(\"\",\"%s\")", {topic}).substr(0, kMaxMacroLength);
    win::WinHelp(nullptr, helpFile, win::HELP_COMMAND, reinterpret_cast<uintptr_t>(macro.c_str()));
  }
  // With the help file cleared the application does not close the help window (HELP_QUIT).
  Application->SetHelpFile("");
  Close();
}

}  // namespace helplauncher
