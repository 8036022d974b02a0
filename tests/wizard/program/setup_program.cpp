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
#include "vcl/module.h"
#include "vcl/resources.h"
#include "win/module.h"
#include "win/script.h"
#include "wizard/module.h"

class TSetupProgramForm : public vcl::TForm {
  VCL_CLASS(TSetupProgramForm, vcl::TForm)
};
VCL_CLASS_IMPLEMENT(TSetupProgramForm);

int main() {
  RegisterProgramResources();
  rtl::ModuleChain chain({rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                          archive::Module(), translator::Module(), engine::Module(), wizard::Module()});
  vcl::RegisterClass(TSetupProgramForm::StaticClass());
  TSetupProgramForm* form = nullptr;
  try {
    vcl::Application->CreateForm(form);
    if (const char* language = std::getenv("TEST_SETUP_LANGUAGE"))
      form->FindComponent("MainTranslator")
          ->As<translator::TTranslator>()
          ->SetTranslateIntoLanguage(static_cast<translator::TVornLanguage>(
              translator::TVornLanguage_TypeInfo.ValueOf(language)));
  } catch (const rtl::Exception& e) {
    vcl::Application->ShowException(e);
    return 1;
  }
  int status = 0;
  try {
    vcl::Application->Run();
  } catch (const win::EScriptError& e) {
    vcl::Application->ShowException(e);
    status = 1;
  }
  // The definition goes before the libraries that its components use.
  vcl::Free(form);
  vcl::UnregisterClass(TSetupProgramForm::StaticClass());
  return status;
}
