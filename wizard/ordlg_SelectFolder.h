// The program-folder page: the folder of the Programs menu (or the Program Manager
// group) that receives the product's shortcuts, written into the main shortcut group
// when Next accepts it or Back leaves it.
#pragma once
#include "vcl/string_list.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TSelectFolderForm : public TBaseInstallForm {
  VCL_CLASS(TSelectFolderForm, TBaseInstallForm)
  VCL_PUBLISHED_METHODS(TSelectFolderForm)
public:
  void Construct(vcl::TComponent* owner) override;
  void Prepare() override;
  bool Skip() override { return Container == nullptr; }
  void LeavingPage() override {}
  // Goes on only with a name that is one folder's valid name, and writes it into the group.
  void Next() override;
  // Keeps a valid name for the page's next showing.
  void Previous() override;

  // The last element of the group's folder when it lies under the Programs menu.
  AnsiString CurrentFolderName();

  void FolderListBoxClick(vcl::TObject* Sender);
  void FormResize(vcl::TObject* Sender);

private:
  // The typed name into the group when it is valid and changed; false when it is not valid.
  AnsiString TypedFolder();
  bool KeepTypedFolder(const AnsiString& name);
  // The group's folder becomes name under the Programs menu.
  void WriteFolder(const AnsiString& name);
};

// Items := the Programs menu's folders, or Program Manager's groups where the
// system has no Programs menu.
void FillFolderList(vcl::TStrings* items);

// True for a name that makes one folder: not empty, no "\", no name of dots only,
// no character that file names cannot hold.
bool IsValidFolderName(const AnsiString& name);

}  // namespace wizard
