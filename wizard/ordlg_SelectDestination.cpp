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

namespace {
// The destination without its trailing backslash, but a drive's root with it ("C:\").
AnsiString FullDestination(engine::TInstallContainer* container) {
  AnsiString full = container ? container->GetFullDestDir() : AnsiString();
  return full.size() == 2 && full[1] == ':' ? full + "\\" : full;
}
}  // namespace

void TSelectDestinationForm::Prepare() {
  // The box stays visible with an empty destination, so that one can be entered.
  ShowDestination(FullDestination(Container));
  PrepareInformationPage();
}

void TSelectDestinationForm::Next() {
  AnsiString destination = rtl::Trim(FullDestination(Container));
  // The page as designed validates nothing and leaves a bad destination to the copy;
  // these refusals (empty, relative, on no drive of the machine) depart from that. A
  // name no folder can be called still passes: the copy ends naming the folder.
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
  // The browser starts inside the destination, so the folders missing up to it are
  // made for the while; they go again once it closes, unless the user chose one or
  // put something into it. What the run made stays noted for a cancelled run.
  std::vector<AnsiString> madeForStart;
  if (IsPathOnExistingDrive(start)) {
    madeForStart = vcl::MissingDirectories(start);
    vcl::ForceDirectories(start);
  }
  TOpenFolderDialog* browser = TOpenFolderDialog::Create(nullptr);
  AnsiString chosen;
  auto cleanUp = [&]() {
    for (auto folder = madeForStart.rbegin(); folder != madeForStart.rend(); ++folder)
      if (!rtl::SameText(*folder, chosen)) vcl::RemoveDir(*folder);
    if (engine::TheInstall) {
      std::vector<AnsiString>& made = engine::TheInstall->FoldersMade;
      made.insert(made.end(), madeForStart.begin(), madeForStart.end());
      made.insert(made.end(), browser->FoldersMade.begin(), browser->FoldersMade.end());
    }
    browser->Free();
  };
  try {
    browser->Directory = start;
    if (browser->Execute()) {
      chosen = support::RemoveTrailingBackslash(browser->Directory);
      Container->SetDestDirType(nullptr);
      Container->SetDestDir(chosen);
      ShowDestination(Container->DestDir());
    }
  } catch (...) {
    cleanUp();
    throw;
  }
  cleanUp();
}

}  // namespace wizard
