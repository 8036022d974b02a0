// The shell's folder browser. It opens a dialog window (class "#32770") whose children
// are a static with the title, a "SysTreeView32" tree and the "OK" and "Cancel"
// buttons (ids IDOK and IDCANCEL); the callback gets BFFM_INITIALIZED once the children
// exist and BFFM_SELCHANGED whenever the selection changes. OK is enabled exactly while
// the selected item is a file-system folder.
//
// The tree's text is the selected item's path (its name for an item without one).
// The browser is owned by hwndOwner, which stays disabled while the browser is open.
//
// The user's part comes from the script (win/script.h), lines beginning with "browse",
// and without a script from a person at the screen (the hook below):
//   browse select PATH     select an existing folder
//   browse select-item N   select an item without a file-system path (Control Panel)
//   browse type TEXT       type TEXT into the first visible edit among the children
//   browse click TEXT      click the visible, enabled child button captioned TEXT
//   browse ok / cancel     click OK (refused while it is disabled) / Cancel
// An answer that cannot be carried out, or a browser still open with no answer left
// and nobody at the screen, raises EScriptError naming the browser; the browser is
// closed first.
#pragma once
#include "win/windows.h"

namespace win {

// A selected item; free it with CoTaskMemFree.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND window, UINT message, LPARAM param, LPARAM data);

struct BROWSEINFO {
  HWND hwndOwner;         // nullptr: no owner
  LPITEMIDLIST pidlRoot;  // nullptr: the desktop
  char* pszDisplayName;   // MAX_PATH characters, given the selected item's name
  const char* lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;  // wParam TRUE: lParam is a path
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;

// How far an open browser has come, for the class library, which shows it on the
// screen: set up (its callback has added its own controls), changed by an answer,
// waiting for an answer the script does not give, about to close. At waiting the
// hook lets a person at the screen act once and answers true, or false when there is
// nobody to answer.
enum class BrowserStage { shown, changed, waiting, closing };
using BrowserScreenHook = bool (*)(HWND browser, BrowserStage stage);
void SetBrowserScreenHook(BrowserScreenHook hook);  // nullptr clears it

// The chosen item, or nullptr when the user cancelled.
LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info);
// The item's file-system path into path (MAX_PATH characters); FALSE (and "") for an
// item without one.
BOOL SHGetPathFromIDList(LPITEMIDLIST item, char* path);
void CoTaskMemFree(void* memory);

}  // namespace win
