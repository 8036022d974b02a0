// An installation program for the tests: its main form holds an install driver and
// nothing to install. With TEST_INSTALL_REBOOT=1 in its environment the run ends with
// a reboot.
#include <cstdlib>

#include "archive/module.h"
#include "engine/cmp_TInstall.h"
#include "engine/module.h"
#include "inet/module.h"
#include "support/module.h"
#include "translator/module.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "win/module.h"

class TInstallProgramForm : public vcl::TForm {
  VCL_CLASS(TInstallProgramForm, vcl::TForm)
};
VCL_CLASS_IMPLEMENT(TInstallProgramForm);

int main() {
  RegisterProgramResources();
  rtl::ModuleChain chain({rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                          archive::Module(), translator::Module(), engine::Module()});
  return vcl::RunStoredMainForm<TInstallProgramForm>([](TInstallProgramForm*) {
    if (const char* reboot = std::getenv("TEST_INSTALL_REBOOT"); reboot && engine::TheInstall)
      engine::TheInstall->Reboot = *reboot == '1';
  });
}
