// The help launcher program: opens the help file of its command line and ends.
#include <cstdio>

#include "helplauncher/Unit1.h"
#include "helplauncher/module.h"
#include "rtl/exceptions.h"
#include "vcl/application.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "win/module.h"

int main() {
  RegisterProgramResources();
  try {
    // The modules start in the order listed, before the application is touched, and the chain
    // stays alive until main returns.
    rtl::ModuleChain modules({rtl::Module(), win::Module(), vcl::FormsModule(), helplauncher::Module()});
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Quinterel");
    vcl::Application->CreateForm(helplauncher::Form1);
    vcl::Application->Run();
    // FormShow sets this to 1 when the help engine did not take the request, so it becomes the
    // program's exit status.
    return vcl::ExitCode;
  } catch (const win::EScriptError& e) {
    // Script errors end through their own routine, whose result is the exit status.
    return vcl::EndWithScriptError(e);
  } catch (const rtl::Exception& e) {
    // Any other library error is printed to standard error and ends with status 1.
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
}
