// An installation program for the build tests: its definition is the text file that
// TEST_SETUP_DEFINITION names (a host path), so that a test can give it its source
// folders and the port of its server. Without a wizard, the run installs at once.
#include "archive/module.h"
#include "engine/cmp_TInstall.h"
#include "engine/module.h"
#include "inet/module.h"
#include "support/module.h"
#include "tests/common/definition_from_file.h"
#include "translator/module.h"
#include "vcl/dialogs.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "win/module.h"

class TSetupProgramForm : public vcl::TForm {
  VCL_CLASS(TSetupProgramForm, vcl::TForm)
};
VCL_CLASS_IMPLEMENT(TSetupProgramForm);

int main() {
  tests::RegisterDefinitionFromFile("TSETUPPROGRAMFORM");
  RegisterProgramResources();
  rtl::ModuleChain chain({rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                          archive::Module(), translator::Module(), engine::Module()});
  // Failures are shown in a message box, which the machine records.
  vcl::Application->ShowExceptionHook = [](const rtl::Exception& e) { vcl::ShowMessage(e.Message()); };
  return vcl::RunStoredMainForm<TSetupProgramForm>();
}
