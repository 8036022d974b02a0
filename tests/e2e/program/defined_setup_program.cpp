// KelboProj's entry with the definition read from the text file that
// TEST_SETUP_DEFINITION names (a host path), so that a test can give the sample
// definition the port of its server.
#include "archive/module.h"
#include "engine/module.h"
#include "inet/module.h"
#include "support/module.h"
#include "tests/common/definition_from_file.h"
#include "translator/module.h"
#include "vcl/application.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "win/module.h"
#include "wizard/Kelbo1.h"
#include "wizard/module.h"

int main() {
  tests::RegisterDefinitionFromFile("TINSTALATOR");
  rtl::ModuleChain modules({rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                            archive::Module(), translator::Module(), engine::Module(), wizard::Module()});
  return wizard::RunInstalator();
}
