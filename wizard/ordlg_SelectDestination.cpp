#include "wizard/ordlg_SelectDestination.h"

#include "engine/cmp_TInstall.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "support/routines_Strings.h"
#include "translator/routines_Translator.h"
#include "vcl/dialogs.h"
#include "vcl/std_ctrls.h"
#include "vcl/sysutils_files.h"
#include "wizard/routines_FileSystem.h"

namespace wizard {

VCL_METHODS_IMPLEMENT(TSelectDestinationForm,
                      vcl::Method<&TSelectDestinationForm::edDestDirChange>("edDestDirChange"),
                      vcl::Method<&TSelectDestinationForm::BrowseBtnClick>("BrowseBtnClick"));
VCL_CLASS_IMPLEMENT(TSelectDestinationForm);

void TSelectDestinationForm::Construct(vcl::TComponent* owner) {
  TBaseInstallForm::Construct(owner);
  SetPageDefaults(45, dmBeforeInstall);
  Container = engine::TheInstall;
}

void TSelectDestinationForm::ShowDestination(const AnsiString& text) {
  Updating = true;
  Control("edDestDir")->As<vcl::TEdit>()->SetText(text);
  Updating = false;
}

void TSelectDestinationForm::Prepare() {
  // The box stays visible with an empty destination, so that one can be entered.
  ShowDestination(Container ? Container->GetFullDestDir() : AnsiString());
  PrepareInformationPage();
}

void TSelectDestinationForm::Next() {
  AnsiString destination = Container ? rtl::Trim(Container->GetFullDestDir()) : AnsiString();
  AnsiString refusal;
  if (destination.empty())
    refusal = translator::TranslateString("Please enter the directory to install this program into");
  else if (!IsPathOnExistingDrive(destination))
    refusal = rtl::Format(translator::TranslateString("%s is not a full path on a drive of this computer"),
                          {destination});
  if (refusal.empty()) return TBaseInstallForm::Next();
  ModalResult = vcl::mrNone;
  vcl::ShowMessage(refusal);
}

void TSelectDestinationForm::edDestDirChange(vcl::TObject*) {
  if (Updating || !Container) return;
  Container->SetDestDirType(nullptr);
  Container->SetDestDir(Control("edDestDir")->As<vcl::TEdit>()->Text());
}

void TSelectDestinationForm::BrowseBtnClick(vcl::TObject*) {
  if (!Container) return;
  AnsiString start = Container->GetFullDestDir();
  bool existed = !rtl::Trim(start).empty() && vcl::DirectoryExists(start);
  // The browser starts inside the destination, so it is made for the while; it goes
  // again afterwards unless something was put into it.
  if (!existed && IsPathOnExistingDrive(start)) vcl::ForceDirectories(start);
  TOpenFolderDialog* browser = TOpenFolderDialog::Create(nullptr);
  auto cleanUp = [&]() {
    browser->Free();
    if (!existed && !start.empty()) vcl::RemoveDir(start);
  };
  try {
    browser->Directory = start;
    if (browser->Execute()) {
      Container->SetDestDirType(nullptr);
      Container->SetDestDir(support::RemoveTrailingBackslash(browser->Directory));
      ShowDestination(Container->DestDir());
    }
  } catch (...) {
    cleanUp();
    throw;
  }
  cleanUp();
}

}  // namespace wizard
