// The folder browser dialog: the shell's folder browser extended, while it is open,
// with a button that creates a folder below the selected one and an edit line that
// shows the selected path and takes any typed path, also one that does not exist yet.
#pragma once
#include <vector>

#include "vcl/std_ctrls.h"
#include "win/windows.h"

namespace wizard {

using rtl::AnsiString;

class TOpenFolderDialog;

using TCreateFolderEvent = vcl::TEvent<void(vcl::TObject* Sender, bool& Allow)>;

// The create-folder button, a window record placed into the browser.
class TOFDCreateButton : public vcl::TButton {
  VCL_CLASS(TOFDCreateButton, vcl::TButton)
public:
  void Destroy() override;
  void Click() override;
  void PlaceInto(win::HWND parent);
  win::HWND Handle() const { return handle_; }
  TOpenFolderDialog* Dialog;

protected:
  void BoundsChanged() override;
  void VisibleChanged() override;
  void TextChanged() override;

private:
  win::HWND handle_;
};

// The path edit, a window record placed into the browser.
class TOFDPathEdit : public vcl::TEdit {
  VCL_CLASS(TOFDPathEdit, vcl::TEdit)
public:
  void Destroy() override;
  void PlaceInto(win::HWND parent);
  // A key was released: follows the edit's own handling.
  void KeyUp();
  win::HWND Handle() const { return handle_; }
  TOpenFolderDialog* Dialog;

protected:
  void BoundsChanged() override;
  void VisibleChanged() override;
  void TextChanged() override;

private:
  friend win::LRESULT EditProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM);
  win::HWND handle_;
  bool takingText_;  // the window's text is being copied into the control
};

// Texts of the system libraries.
class TOFDResourceStrings : public vcl::TObject {
  VCL_CLASS(TOFDResourceStrings, vcl::TObject)
public:
  static AnsiString NewFolderCaption();
  static AnsiString NewFolderPrompt();
  static AnsiString BrowseTitle();
};

// The string of that id of a library loaded for the purpose; "" when the library does
// not load or has no such string.
AnsiString LoadDllString(const AnsiString& library, unsigned id);

// True for a full path ("X:\..." ) on a drive the machine has.
bool IsPathOnExistingDrive(const AnsiString& path);

// The nearest existing directory at or above path; "" when there is none.
AnsiString NearestExistingDir(const AnsiString& path);

class TOpenFolderDialog : public vcl::TComponent {
  VCL_CLASS(TOpenFolderDialog, vcl::TComponent)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;

  // True when a folder was chosen; Directory then holds it.
  bool Execute();
  static int BrowseCallback(win::HWND window, win::UINT message, win::LPARAM param, win::LPARAM data);

  AnsiString Directory;
  bool ShowCreateButton;
  bool ShowPathEdit;
  TCreateFolderEvent OnCreateFolder;
  std::vector<AnsiString> FoldersMade;  // the folders the dialog created, outermost first

private:
  friend class TOFDCreateButton;
  friend class TOFDPathEdit;
  void ForgetRun();
  void SetUp();
  void FindControls();
  void AddCreateButton();
  void AddPathEdit();
  void SelectDirectory();
  void SelectionChanged(win::LPARAM item);
  void PathTyped();
  void CreateFolderClicked();
  // Creates CurrentPath with its missing parents; false, after telling the user, when
  // it is no full path on an existing drive or cannot be created.
  bool CreateCurrentPath();
  static win::LRESULT OkProc(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

  win::HWND browser_;
  AnsiString currentPath_;
  TOFDCreateButton* createButton_;
  TOFDPathEdit* pathEdit_;
  win::HWND treeView_, okButton_, cancelButton_;
  win::RECT treeRect_, okRect_, cancelRect_;
  win::WNDPROC okProc_;  // the OK button's own procedure, which OkProc passes an accepted click to
  bool restart_;
  bool selecting_;
  bool typing_;
};

}  // namespace wizard
