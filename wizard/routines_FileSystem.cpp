/*
 * Extends the shell's folder browser while SHBrowseForFolder runs. Execute passes the dialog as
 * callback data. On BFFM_INITIALIZED, SetUp finds the tree view and the first two buttons and adds
 * a create-folder button and a path edit as windows tied back to their VCL objects through
 * GWLP_USERDATA. With the edit shown, it also subclasses OK so that a click first creates the
 * current path. Selection changes flow into currentPath_ and the edit, and typed keys flow back
 * into the browser's selection. A created folder closes the browser through OK and sets restart_,
 * so Execute opens it again, and the folders each run made are appended to FoldersMade.
 */
#include "wizard/routines_FileSystem.h"

#include <cctype>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "support/routines_Strings.h"
#include "translator/routines_Translator.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"
#include "vcl/sysutils_files.h"
#include "win/libraries.h"
#include "win/shell_browse.h"
#include "win/string_resources.h"

namespace wizard {

using namespace vcl;

VCL_CLASS_IMPLEMENT(TOFDCreateButton);
VCL_CLASS_IMPLEMENT(TOFDPathEdit);
VCL_CLASS_IMPLEMENT(TOFDResourceStrings);
VCL_CLASS_IMPLEMENT(TOpenFolderDialog);

namespace {

// The push buttons found so far while the browser's children are enumerated.
int buttonCount = 0;

// Reads back the object pointer that PlaceWindow or SetUp stored in the window's user data; a
// window never given one yields null.
template <class Control>
Control* ControlOf(win::HWND window) {
  return reinterpret_cast<Control*>(win::GetWindowLongPtr(window, win::GWLP_USERDATA));
}

// BM_CLICK on an enabled button runs the VCL Click, which reaches CreateFolderClicked; a BM_CLICK
// on a disabled one is swallowed.
win::LRESULT ButtonProc(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  auto* button = ControlOf<TOFDCreateButton>(window);
  if (message == win::BM_CLICK && button) {
    if (win::IsWindowEnabled(window)) button->Click();
    return 0;
  }
  return win::DefWindowProc(window, message, wParam, lParam);
}

// Creates the window at the control's bounds with its text, visibility and enabled state, then
// stores the control and swaps the procedure; messages sent during creation still reach the
// class's own procedure.
win::HWND PlaceWindow(TWinControl* control, const char* className, win::HWND parent, win::WNDPROC proc) {
  win::DWORD style = (control->Visible() ? win::WS_VISIBLE : 0) | (control->Enabled() ? 0 : win::WS_DISABLED);
  win::HWND handle = win::CreateWindowEx(0, className, control->Text().c_str(), style, control->Left(),
                                         control->Top(), control->Width(), control->Height(), parent, 0);
  win::SetWindowLongPtr(handle, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(control));
  win::SetWindowLongPtr(handle, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(proc));
  return handle;
}

// Does nothing until PlaceInto has made the window, so bounds or visibility set before placing are
// carried only by CreateWindowEx.
void Mirror(win::HWND handle, TWinControl* control, bool bounds, bool visible) {
  if (!win::IsWindow(handle)) return;
  if (bounds) win::MoveWindow(handle, control->Left(), control->Top(), control->Width(), control->Height(), win::TRUE);
  if (visible) win::ShowWindow(handle, control->Visible() ? win::SW_SHOW : win::SW_HIDE);
}

// Offsets of a child's window rectangle from the browser's.
win::RECT OffsetRect(win::HWND child, const win::RECT& browser) {
  // With the browser at (100,50) and a child at (120,300,195,323), the result is (20,250,95,273).
  win::RECT r;
  win::GetWindowRect(child, &r);
  return {r.left - browser.left, r.top - browser.top, r.right - browser.left, r.bottom - browser.top};
}

// GetClassName truncates into the 256-byte buffer and terminates it, so at most 255 characters
// come back.
AnsiString ClassNameOf(win::HWND window) {
  char name[256];
  win::GetClassName(window, name, sizeof name);
  return name;
}

// Carries the dialog and the browser's rectangle through EnumChildWindows' LPARAM, since the
// capture-less callback cannot reach them otherwise.
struct Found {
  TOpenFolderDialog* dialog;
  win::RECT browserRect;
};

}  // namespace

// DefWindowProc runs first, so on WM_SETTEXT the window already holds the new text; takingText_
// stops SetText's TextChanged from writing it back, which would recurse.
win::LRESULT EditProc(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  auto* edit = ControlOf<TOFDPathEdit>(window);
  win::LRESULT result = win::DefWindowProc(window, message, wParam, lParam);
  if (!edit) return result;
  if (message == win::WM_SETTEXT && !edit->takingText_) {
    edit->takingText_ = true;
    edit->SetText(lParam ? reinterpret_cast<const char*>(lParam) : "");
    edit->takingText_ = false;
  } else if (message == win::WM_KEYUP) {
    edit->KeyUp();
  }
  return result;
}

// --- the create-folder button

void TOFDCreateButton::Destroy() {
  // The window goes first so that no later message reaches a procedure through user data pointing
  // at a freed control.
  if (win::IsWindow(handle_)) win::DestroyWindow(handle_);
  TButton::Destroy();
}

void TOFDCreateButton::PlaceInto(win::HWND parent) { handle_ = PlaceWindow(this, "Button", parent, &ButtonProc); }

void TOFDCreateButton::Click() {
  TButton::Click();
  // Without a Dialog the click runs only the VCL handler.
  if (Dialog) Dialog->CreateFolderClicked();
}

void TOFDCreateButton::BoundsChanged() {
  TButton::BoundsChanged();
  Mirror(handle_, this, true, false);
}

void TOFDCreateButton::VisibleChanged() {
  TButton::VisibleChanged();
  Mirror(handle_, this, false, true);
}

void TOFDCreateButton::TextChanged() {
  TButton::TextChanged();
  if (win::IsWindow(handle_)) win::SetWindowText(handle_, Text().c_str());
}

// --- the path edit

void TOFDPathEdit::Destroy() {
  if (win::IsWindow(handle_)) win::DestroyWindow(handle_);
  TEdit::Destroy();
}

void TOFDPathEdit::PlaceInto(win::HWND parent) { handle_ = PlaceWindow(this, "Edit", parent, &EditProc); }

void TOFDPathEdit::KeyUp() {
  if (Dialog) Dialog->PathTyped();
}

void TOFDPathEdit::BoundsChanged() {
  TEdit::BoundsChanged();
  Mirror(handle_, this, true, false);
}

void TOFDPathEdit::VisibleChanged() {
  TEdit::VisibleChanged();
  Mirror(handle_, this, false, true);
}

void TOFDPathEdit::TextChanged() {
  TEdit::TextChanged();
  // Skipped while EditProc copies the window's text in, so that same text is not sent back to the
  // window.
  if (!takingText_ && win::IsWindow(handle_)) {
    takingText_ = true;
    win::SetWindowText(handle_, Text().c_str());
    takingText_ = false;
  }
}

// --- texts of the system libraries

AnsiString LoadDllString(const AnsiString& library, unsigned id) {
  // The library is loaded and freed on each call; LoadString returns 0 for a missing id, which
  // gives "", and the 4096-byte buffer caps the text at 4095 characters.
  win::HMODULE module = win::LoadLibrary(library.c_str());
  if (!module) return "";
  std::string buffer(4096, '\0');
  int length = win::LoadString(module, id, buffer.data(), static_cast<int>(buffer.size()));
  win::FreeLibrary(module);
  return buffer.substr(0, length);
}

AnsiString TOFDResourceStrings::NewFolderCaption() { return LoadDllString("comdlg32.dll", 703); }
AnsiString TOFDResourceStrings::NewFolderPrompt() { return LoadDllString("shell32.dll", 8977); }
AnsiString TOFDResourceStrings::BrowseTitle() { return LoadDllString("shell32.dll", 9248); }

bool IsPathOnExistingDrive(const AnsiString& path) {
  return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' && path[2] == '\\' &&
         DirectoryExists(path.substr(0, 3));
}

// For "C:\A\B\C" where only "C:\A" exists, the calls try "C:\A\B\C", then "C:\A\B", and return
// "C:\A".
AnsiString NearestExistingDir(const AnsiString& path) {
  if (rtl::Trim(path).empty()) return "";
  if (DirectoryExists(path)) return path;
  size_t slash = path.find_last_of('\\');
  return slash == AnsiString::npos ? "" : NearestExistingDir(path.substr(0, slash));
}

// --- the dialog

void TOpenFolderDialog::Construct(TComponent* owner) {
  TComponent::Construct(owner);
  ShowCreateButton = true;
  ShowPathEdit = true;
}

void TOpenFolderDialog::Destroy() {
  ForgetRun();
  TComponent::Destroy();
}

// Frees the controls added by the previous run and clears its handles, rectangles and OK
// procedure; currentPath_ and FoldersMade are kept, so a restart can reopen at the path and the
// notes keep growing.
void TOpenFolderDialog::ForgetRun() {
  vcl::Free(createButton_);
  vcl::Free(pathEdit_);
  createButton_ = nullptr;
  pathEdit_ = nullptr;
  browser_ = treeView_ = okButton_ = cancelButton_ = nullptr;
  treeRect_ = okRect_ = cancelRect_ = {};
  okProc_ = nullptr;
}

bool TOpenFolderDialog::Execute() {
  // Reset on every call, so only a create click during this run reopens the browser.
  restart_ = false;
  ForgetRun();
  AnsiString title = TOFDResourceStrings::BrowseTitle();
  char displayName[win::MAX_PATH + 1] = {};
  win::BROWSEINFO info{};
  // The active form becomes the owner, which the shell disables while the browser is open.
  if (Screen && Screen->ActiveForm()) info.hwndOwner = Screen->ActiveForm()->Handle();
  info.pszDisplayName = displayName;
  info.lpszTitle = title.c_str();
  info.ulFlags = win::BIF_RETURNONLYFSDIRS;
  info.lpfn = &BrowseCallback;
  info.lParam = reinterpret_cast<win::LPARAM>(this);
  // Blocks until the browser closes, calling BrowseCallback meanwhile, and returns null on Cancel.
  win::LPITEMIDLIST item = win::SHBrowseForFolder(&info);
  bool result = false;
  if (item) {
    if (ShowPathEdit) {
      // OK has accepted and created the path already, unless the browser had no OK to watch.
      result = CreateCurrentPath();
      // Directory takes currentPath_, the typed text or the last selection, rather than the item
      // the shell returned, so a typed path that did not exist is honoured.
      if (result) Directory = currentPath_;
    } else {
      char path[win::MAX_PATH + 1];
      win::SHGetPathFromIDList(item, path);
      Directory = path;
      result = true;
    }
    win::CoTaskMemFree(item);
  }
  // After a create click the browser was closed through OK with restart_ set; the call reopens it
  // at the new folder, and only the last run's result is returned.
  if (restart_) {
    Directory = currentPath_;
    return Execute();
  }
  return result;
}

// browser_ is refreshed on every message, so it is set before SetUp runs; for BFFM_SELCHANGED,
// param is the new item's ID list.
int TOpenFolderDialog::BrowseCallback(win::HWND window, win::UINT message, win::LPARAM param, win::LPARAM data) {
  auto* dialog = reinterpret_cast<TOpenFolderDialog*>(data);
  if (!dialog) return 0;
  dialog->browser_ = window;
  if (message == win::BFFM_INITIALIZED) dialog->SetUp();
  if (message == win::BFFM_SELCHANGED) dialog->SelectionChanged(param);
  return 0;
}

void TOpenFolderDialog::SetUp() {
  // Controls are found before anything is added, both because the added windows take their places
  // from the found rectangles and so that the new Button window is not counted as OK or Cancel.
  FindControls();
  if (ShowCreateButton) AddCreateButton();
  if (ShowPathEdit) {
    AddPathEdit();
    // OK's user data gets the dialog before the procedure is swapped, so OkProc finds it on every
    // message; the old procedure is kept in okProc_.
    if (okButton_) {
      win::SetWindowLongPtr(okButton_, win::GWLP_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
      okProc_ = reinterpret_cast<win::WNDPROC>(
          win::SetWindowLongPtr(okButton_, win::GWLP_WNDPROC, reinterpret_cast<win::LONG_PTR>(&OkProc)));
    }
  }
  // TVS_SHOWSELALWAYS keeps the tree's selection visible while the path edit has the focus.
  if (treeView_)
    win::SetWindowLongPtr(treeView_, win::GWL_STYLE,
                          win::GetWindowLongPtr(treeView_, win::GWL_STYLE) | win::TVS_SHOWSELALWAYS);
  SelectDirectory();
}

void TOpenFolderDialog::FindControls() {
  Found found{this, {}};
  win::GetWindowRect(browser_, &found.browserRect);
  buttonCount = 0;
  win::EnumChildWindows(
      browser_,
      [](win::HWND child, win::LPARAM param) -> win::BOOL {
        auto* f = reinterpret_cast<Found*>(param);
        AnsiString cls = ClassNameOf(child);
        // Class names are compared by prefix without case, so "SysTreeView32" matches.
        if (rtl::SameText(cls.substr(0, 7), "SYSTREE")) {
          f->dialog->treeView_ = child;
          f->dialog->treeRect_ = OffsetRect(child, f->browserRect);
        } else if (rtl::SameText(cls.substr(0, 6), "BUTTON")) {
          ++buttonCount;
          // The first two button windows met are taken as OK and Cancel in that order; any later
          // ones are ignored.
          if (buttonCount == 1) {
            f->dialog->okButton_ = child;
            f->dialog->okRect_ = OffsetRect(child, f->browserRect);
          } else if (buttonCount == 2) {
            f->dialog->cancelButton_ = child;
            f->dialog->cancelRect_ = OffsetRect(child, f->browserRect);
          }
        }
        return win::TRUE;
      },
      reinterpret_cast<win::LPARAM>(&found));
}

void TOpenFolderDialog::AddCreateButton() {
  win::RECT r{20, 230, 140, 253};
  if (okButton_ && cancelButton_) {
    int d = cancelRect_.left - okRect_.left;
    // With OK at (200,300,275,323) and Cancel 85 pixels to its right, the rectangle is
    // (115,278,190,301): one button step left of OK and 22 pixels higher.
    r = {okRect_.left - d, okRect_.top - 22, okRect_.right - d, okRect_.bottom - 22};
  }
  createButton_ = TOFDCreateButton::Create(nullptr);
  createButton_->Dialog = this;
  // The button stretches from the tree's left edge to r.right; with the tree's left at 10 and
  // r.right at 190 it is 180 wide, and without a tree view it starts at 0.
  createButton_->SetBounds(treeRect_.left, r.top, r.right - treeRect_.left, r.bottom - r.top);
  createButton_->SetCaption(TOFDResourceStrings::NewFolderCaption());
  createButton_->PlaceInto(browser_);
}

void TOpenFolderDialog::AddPathEdit() {
  if (treeView_) {
    // The tree loses 60 pixels at the bottom to make room for the edit below it.
    treeRect_.bottom -= 60;
    win::MoveWindow(treeView_, treeRect_.left, treeRect_.top, treeRect_.right - treeRect_.left,
                    treeRect_.bottom - treeRect_.top, win::FALSE);
  }
  win::RECT r{20, 230, 140, 253};
  // With the tree's new bottom at 240 the edit's top is 255; its height comes from the edit's own
  // Height, not from this rectangle.
  if (okButton_ && treeView_) r = {treeRect_.left, treeRect_.bottom + 15, treeRect_.right, treeRect_.bottom + 28};
  pathEdit_ = TOFDPathEdit::Create(nullptr);
  pathEdit_->Dialog = this;
  pathEdit_->SetBounds(r.left, r.top, r.right - r.left, pathEdit_->Height());
  pathEdit_->PlaceInto(browser_);
}

void TOpenFolderDialog::SelectDirectory() {
  selecting_ = true;
  if (!Directory.empty()) {
    AnsiString p = NearestExistingDir(Directory);
    // Drive roots keep the backslash the browser needs ("C:" becomes "C:\"), and longer paths lose
    // it ("C:\Data\" becomes "C:\Data").
    p = p.size() > 3 ? support::RemoveTrailingBackslash(p) : support::AddTrailingBackslash(p);
    win::SendMessage(browser_, win::BFFM_SETSELECTIONA, win::TRUE, reinterpret_cast<win::LPARAM>(p.c_str()));
  }
  selecting_ = false;
}

void TOpenFolderDialog::SelectionChanged(win::LPARAM item) {
  char path[win::MAX_PATH + 1];
  win::SHGetPathFromIDList(reinterpret_cast<win::LPITEMIDLIST>(item), path);
  currentPath_ = path;
  // While PathTyped moves the selection, typing_ keeps the user's text from being replaced by the
  // browser's path.
  if (pathEdit_ && !typing_) pathEdit_->SetText(currentPath_);
  // The create button hides whenever the browser disables OK for the selection.
  if (createButton_ && okButton_) createButton_->SetVisible(win::IsWindowEnabled(okButton_));
}

void TOpenFolderDialog::PathTyped() {
  if (selecting_) return;
  typing_ = true;
  AnsiString typed = pathEdit_->Text();
  // The selection raises BFFM_SELCHANGED, which sets currentPath_ to what the browser could
  // select; the typed text then replaces it, so a path that does not exist yet is kept.
  win::SendMessage(browser_, win::BFFM_SETSELECTIONA, win::TRUE, reinterpret_cast<win::LPARAM>(typed.c_str()));
  currentPath_ = typed;
  typing_ = false;
}

void TOpenFolderDialog::CreateFolderClicked() {
  bool allow = true;
  // A handler can veto the creation by setting Allow to false.
  if (OnCreateFolder) OnCreateFolder(createButton_, allow);
  if (!allow) return;
  // When the edit's path already exists, or there is no edit, a new name is asked for and appended
  // to the current path ("C:\Data" and "New" give "C:\Data\New"); otherwise the typed, missing
  // path is created as is, and a cancelled prompt creates nothing.
  if (!pathEdit_ || DirectoryExists(pathEdit_->Text())) {
    AnsiString name;
    if (!InputQuery(TOFDResourceStrings::NewFolderCaption(), TOFDResourceStrings::NewFolderPrompt(), name)) return;
    currentPath_ = support::AddTrailingBackslash(currentPath_) + name;
  }
  // On success OK is clicked: OkProc runs CreateCurrentPath again, which now finds the folders in
  // place, and restart_ makes Execute reopen the browser.
  if (!CreateCurrentPath()) return;
  restart_ = true;
  if (okButton_) win::SendMessage(okButton_, win::BM_CLICK, 0, 0);
}

bool TOpenFolderDialog::CreateCurrentPath() {
  AnsiString message;
  if (!IsPathOnExistingDrive(currentPath_)) {
    message = "%s is not a full path on a drive of this computer";
  } else {
    // The missing folders are listed before creating, so that after even a partial failure only
    // those that now exist are noted in FoldersMade.
    std::vector<AnsiString> missing = MissingDirectories(currentPath_);
    try {
      // ForceDirectories reporting success while the folder is still absent counts as a failure
      // too.
      if (!ForceDirectories(currentPath_) || !DirectoryExists(currentPath_)) message = "Unable to create directory %s";
    } catch (const rtl::Exception&) {
      message = "Unable to create directory %s";
    }
    for (const AnsiString& folder : missing)
      if (DirectoryExists(folder)) FoldersMade.push_back(folder);
  }
  if (message.empty()) return true;
  // The untranslated text goes to TranslateString, and the path is put into its %s afterwards.
  ShowMessage(rtl::Format(translator::TranslateString(message), {currentPath_}));
  return false;
}

// OK closes the browser only on a path that could be created; otherwise it stays open.
win::LRESULT TOpenFolderDialog::OkProc(win::HWND window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  auto* dialog = ControlOf<TOpenFolderDialog>(window);
  // A refused click returns without reaching OK's procedure; any other message, and a click whose
  // path was created, goes on to okProc_.
  if (message == win::BM_CLICK && win::IsWindowEnabled(window) && !dialog->CreateCurrentPath()) return 0;
  return dialog->okProc_(window, message, wParam, lParam);
}

}  // namespace wizard
