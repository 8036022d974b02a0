/*
 * Runs the program-folder page for the main shortcut group. Prepare fills the list box with
 * existing folder names, then shows the group's folder name, first writing the trimmed product
 * name into the group when it has none under the Programs menu. Next and Previous both pass the
 * edit box's text through KeepTypedFolder: Next stays on the page for an invalid name, Previous
 * leaves anyway. A list click only fills the edit box, and Skip passes the page by when there is
 * no main group.
 */
#include "wizard/ordlg_SelectFolder.h"

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallShellLink.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/cmp_TProgramManager.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "support/routines_API.h"
#include "support/routines_ExpandPaths.h"
#include "support/routines_Strings.h"
#include "translator/routines_Translator.h"
#include "vcl/dialogs.h"
#include "vcl/std_ctrls.h"
#include "vcl/sysutils_files.h"

namespace wizard {

VCL_METHODS_IMPLEMENT(TSelectFolderForm, vcl::Method<&TSelectFolderForm::FolderListBoxClick>("FolderListBoxClick"),
                      vcl::Method<&TSelectFolderForm::FormResize>("FormResize"));
VCL_CLASS_IMPLEMENT(TSelectFolderForm);

void FillFolderList(vcl::TStrings* items) {
  items->Clear();
  int kind = support::GetWindowsKind();
  // Only kinds 1 and 2 read folder names from disk; every other kind takes the groups and returns.
  if (kind != 1 && kind != 2) {
    engine::ProgramManager->GetGroups(items);
    return;
  }
  vcl::TSearchRec found;
  AnsiString pattern = support::AddTrailingBackslash(support::GetProgramsDir()) + "*.*";
  // faDirectory still lets files through, so the Attr test keeps directories only, and the dot
  // entries are dropped.
  for (int rc = vcl::FindFirst(pattern, vcl::faDirectory, found); rc == 0; rc = vcl::FindNext(found))
    if ((found.Attr & vcl::faDirectory) && found.Name != "." && found.Name != "..") items->Add(found.Name);
  vcl::FindClose(found);
}

bool IsValidFolderName(const AnsiString& name) {
  // Names such as "", "   ", ".." or "..." are refused before any character is checked.
  if (rtl::Trim(name).empty() || name.find_first_not_of('.') == AnsiString::npos) return false;
  for (unsigned char c : name)
    if (c < 32 || AnsiString("\\/:*?\"<>|").find(static_cast<char>(c)) != AnsiString::npos) return false;
  return true;
}

void TSelectFolderForm::Construct(vcl::TComponent* owner) {
  TBaseInstallForm::Construct(owner);
  SetPageDefaults(60, dmBeforeInstall);
  Container = engine::MainLinkGroup;
}

AnsiString TSelectFolderForm::CurrentFolderName() {
  if (!Container || !Container->DestDirType() || !Container->DestDirType()->Is<engine::TpsProgramMenu>()) return "";
  const AnsiString& dir = Container->DestDir();
  size_t slash = dir.find_last_of('\\');
  // For "\Games\Chess" under the Programs menu this returns "Chess"; any other type gives "",
  // which Prepare replaces with the product name.
  return slash == AnsiString::npos ? dir : dir.substr(slash + 1);
}

void TSelectFolderForm::WriteFolder(const AnsiString& name) {
  Container->SetDestDirType(engine::StandardSpecifier<engine::TpsProgramMenu>());
  Container->SetDestDir("\\" + name);
}

void TSelectFolderForm::Prepare() {
  FillFolderList(Control("FolderListBox")->As<vcl::TListBox>()->Items());
  // The group's folder is shown as it stands; a group without a folder name gets the product's.
  AnsiString name = CurrentFolderName();
  if (name.empty() && engine::TheInstall && Container) {
    name = rtl::Trim(engine::TheInstall->Information()->ProductName);
    WriteFolder(name);
  }
  Control("FolderEdit")->As<vcl::TEdit>()->SetText(name);
  PrepareInformationPage();
}

AnsiString TSelectFolderForm::TypedFolder() { return Control("FolderEdit")->As<vcl::TEdit>()->Text(); }

bool TSelectFolderForm::KeepTypedFolder(const AnsiString& name) {
  // Only a name that passed the check reaches the group (a refused one written at
  // once would stay there when the user went back and came again), and only when the
  // user changed it, so that an unchanged folder of several levels stays as it is.
  if (!IsValidFolderName(name)) return false;
  // With "\Games\Chess" stored, typing "Chess" writes nothing, while typing "Chess2" replaces it
  // with "\Chess2".
  if (name != CurrentFolderName()) WriteFolder(name);
  return true;
}

void TSelectFolderForm::Next() {
  if (!Container) return TBaseInstallForm::Next();
  const AnsiString name = TypedFolder();
  if (KeepTypedFolder(name)) return TBaseInstallForm::Next();
  // mrNone keeps the page open, and the group still holds its previous folder.
  ModalResult = vcl::mrNone;
  vcl::ShowMessage(rtl::Format(translator::TranslateString("\"%s\" is not a valid folder name"), {name}));
}

void TSelectFolderForm::Previous() {
  // The result is ignored: an invalid name is dropped silently and Back still happens.
  if (Container) KeepTypedFolder(TypedFolder());
  TBaseInstallForm::Previous();
}

void TSelectFolderForm::FolderListBoxClick(vcl::TObject*) {
  auto* list = Control("FolderListBox")->As<vcl::TListBox>();
  // ItemIndex is -1 when nothing is selected; the chosen name reaches the group only through Next
  // or Back.
  if (list->ItemIndex() >= 0) Control("FolderEdit")->As<vcl::TEdit>()->SetText(list->Items()->Get(list->ItemIndex()));
}

void TSelectFolderForm::FormResize(vcl::TObject*) {
  Control("Label1")->SetHeight(18);
  Control("Label3")->SetHeight(8);
  Control("Label4")->SetHeight(8);
}

}  // namespace wizard
