// An installation program for the tests: its main form holds an install driver and
// nothing to install. With TEST_INSTALL_REBOOT=1 in its environment the run ends with
// a reboot. With TEST_KILL_POINT=COMPONENT.OnStatus it kills itself while that install
// file is written, with COMPONENT.OnAfterInstall once it is written (SIGKILL, so that
// nothing of the program's own ending runs).
#include <csignal>
#include <cstdlib>
#include <string>

#include "archive/module.h"
#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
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

namespace {

void SetKillPoint(TInstallProgramForm* form, const std::string& point) {
  const size_t dot = point.find('.');
  vcl::TComponent* component = form->FindComponent(point.substr(0, dot));
  // A point that names no install file is the test's mistake.
  if (!component || !component->Is<engine::TCustomInstallFile>()) std::abort();
  auto* file = static_cast<engine::TCustomInstallFile*>(component);
  if (point.substr(dot + 1) == "OnStatus")
    file->OnStatus = [](engine::TCustomInstallFile*, int, int) { std::raise(SIGKILL); };
  else
    file->OnAfterInstall = [](engine::TCustomInstallFile*) { std::raise(SIGKILL); };
}

}  // namespace

int main() {
  RegisterProgramResources();
  rtl::ModuleChain chain({rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                          archive::Module(), translator::Module(), engine::Module()});
  return vcl::RunStoredMainForm<TInstallProgramForm>([](TInstallProgramForm* form) {
    if (const char* reboot = std::getenv("TEST_INSTALL_REBOOT"); reboot && engine::TheInstall)
      engine::TheInstall->Reboot = *reboot == '1';
    if (const char* point = std::getenv("TEST_KILL_POINT")) SetKillPoint(form, point);
  });
}
