// The installation program: the units' start-up in their order, the application, the
// main form with the whole installation definition, then the message loop. The
// install driver decides in the form's loading what the run does.
#include <cstdio>

#include "archive/module.h"
#include "engine/module.h"
#include "inet/module.h"
#include "rtl/exceptions.h"
#include "support/module.h"
#include "translator/module.h"
#include "vcl/application.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "win/machine.h"
#include "win/module.h"
#include "wizard/Kelbo1.h"
#include "wizard/module.h"

int main() {
  RegisterProgramResources();
  try {
    rtl::ModuleChain modules({rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                              archive::Module(), translator::Module(), engine::Module(), wizard::Module()});
    vcl::Application->Initialize();
    // The machine first: without one, the form's failure could not be shown either.
    win::CurrentMachine();
    // Build mode and the floppy transfer report their own failures; anything else
    // raised while the definition loads ends the program.
    return wizard::RunInstalator();
  } catch (const rtl::Exception& e) {
    // No machine to run on, or a library that cannot start.
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
}
