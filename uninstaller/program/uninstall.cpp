// The uninstaller program: removes the product named on its command line.
#include <cstdio>

#include "rtl/exceptions.h"
#include "support/module.h"
#include "uninstaller/Unit1.h"
#include "uninstaller/module.h"
#include "vcl/application.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "vcl/script_actions.h"
#include "win/module.h"
#include "win/script.h"

int main() {
  RegisterProgramResources();
  try {
    rtl::ModuleChain modules(
        {rtl::Module(), win::Module(), vcl::FormsModule(), support::RoutinesModule(), uninstaller::Module()});
    vcl::Application->Initialize();
    vcl::Application->CreateForm(uninstaller::Form1);
    vcl::Application->Run();
    // Headless without a script, the loop ends at once, nothing having pressed Start.
    if (!vcl::Application->Terminated() && win::ScriptPath().empty())
      throw win::EScriptError(vcl::NoScriptedActionMessage(uninstaller::Form1));
    return vcl::ExitCode;
  } catch (const win::EScriptError& e) {
    return vcl::EndWithScriptError(e);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
}
