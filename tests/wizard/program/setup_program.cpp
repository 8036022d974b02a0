// An installation program for the tests: its main form holds an install driver with
// nothing to install, the translator with English and Polish tables, the dialog
// managers and the dialog components of the licence, final, copy progress and
// status windows. With TEST_SETUP_LANGUAGE=vlPolish the pages are Polish.
#include <cstdlib>

#include "archive/module.h"
#include "engine/cmp_TInstall.h"
#include "engine/module.h"
#include "inet/module.h"
#include "support/module.h"
#include "translator/cmp_TTranslator.h"
#include "translator/module.h"
#include "vcl/application.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "win/module.h"
#include "wizard/module.h"

class TSetupProgramForm : public vcl::TForm {
  VCL_CLASS(TSetupProgramForm, vcl::TForm)
};
VCL_CLASS_IMPLEMENT(TSetupProgramForm);

int main() {
  RegisterProgramResources();
  rtl::ModuleChain chain({rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                          archive::Module(), translator::Module(), engine::Module(), wizard::Module()});
  return vcl::RunStoredMainForm<TSetupProgramForm>([](TSetupProgramForm* form) {
    if (const char* language = std::getenv("TEST_SETUP_LANGUAGE"))
      form->FindComponent("MainTranslator")
          ->As<translator::TTranslator>()
          ->SetTranslateIntoLanguage(static_cast<translator::TVornLanguage>(
              translator::TVornLanguage_TypeInfo.ValueOf(language)));
  });
}
