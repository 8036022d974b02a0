/*
 * Emulates the shell's folder browser as a dialog window whose user side comes from scripted
 * answers. SHBrowseForFolder builds the window and its children and stores a Browser, which lives
 * on its own stack frame, in the window's user data so that BrowserProc and the helpers can reach
 * it. It then loops, handing each "browse" answer to Perform, until OK, Cancel or a close clears
 * open. Every change of selection goes through Select, which keeps the tree text, the OK button
 * and the caller's callback in step. The chosen item is returned on the heap, and CoTaskMemFree
 * deletes it.
 */
#include "win/shell_browse.h"

#include <cstring>
#include <optional>
#include <string>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/script.h"

namespace win {

struct ITEMIDLIST {
  // An empty path is what marks an item as no folder: Select disables OK for it and
  // SHGetPathFromIDList answers FALSE.
  std::string path;  // "" for an item that is not a file-system folder
  std::string name;
};

namespace {

// Shared by every browser and unset at first; without a hook TellScreen answers false, so a
// browser left waiting for an answer raises EScriptError.
BrowserScreenHook screenHook = nullptr;

bool TellScreen(HWND browser, BrowserStage stage) { return screenHook && screenHook(browser, stage); }

// One open browser, kept in its window's user data.
struct Browser {
  BROWSEINFO* info;
  HWND window = nullptr;
  HWND tree = nullptr;
  HWND ok = nullptr;
  HWND cancel = nullptr;
  // The browser starts on the desktop item, which has no path, matching the OK button created
  // disabled.
  ITEMIDLIST selection{"", "Desktop"};
  // open ends the answer loop; chosen then tells OK apart from Cancel or a close.
  bool open = true;
  bool chosen = false;
};

Browser* Of(HWND window) { return reinterpret_cast<Browser*>(GetWindowLongPtr(window, GWLP_USERDATA)); }

bool IsDirectory(const std::string& path) {
  DWORD attributes = GetFileAttributes(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string LastComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 3 && trimmed.back() == '\\') trimmed.pop_back();
  size_t slash = LastSeparatorOf(trimmed);
  return slash == std::string::npos || slash + 1 == trimmed.size() ? trimmed : trimmed.substr(slash + 1);
}

void Select(Browser& b, ITEMIDLIST item) {
  b.selection = std::move(item);
  SetWindowText(b.tree, (b.selection.path.empty() ? b.selection.name : b.selection.path).c_str());
  EnableWindow(b.ok, !b.selection.path.empty());
  // The callback gets a pointer to b.selection, which is valid only while this browser is open.
  if (b.info->lpfn)
    b.info->lpfn(b.window, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(&b.selection), b.info->lParam);
}

// Selects an existing folder; false when there is none at path.
bool SelectPath(Browser& b, const std::string& path) {
  if (!IsDirectory(path)) return false;
  Select(b, {path, LastComponent(path)});
  return true;
}

LRESULT BrowserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Browser* b = Of(window);
  if (!b) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      // A click counts only while OK is enabled, so after a pathless selection or BFFM_ENABLEOK
      // with zero the browser stays open.
      if (LOWORD(wParam) == IDOK && IsWindowEnabled(b->ok)) {
        b->open = false;
        b->chosen = true;
      } else if (LOWORD(wParam) == IDCANCEL) {
        b->open = false;
      }
      return 0;
    case WM_CLOSE: b->open = false; return 0;
    case BFFM_SETSELECTIONA:
      // A non-zero wParam marks lParam as a path; a path that is no existing folder is ignored and
      // the selection stays.
      if (wParam && lParam) SelectPath(*b, reinterpret_cast<const char*>(lParam));
      return 0;
    case BFFM_ENABLEOK: EnableWindow(b->ok, lParam != 0); return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

std::string Text(HWND window) {
  char buffer[1024];
  GetWindowText(window, buffer, sizeof buffer);
  return buffer;
}

std::string ClassOf(HWND window) {
  char buffer[64];
  GetClassName(window, buffer, sizeof buffer);
  return buffer;
}

// The caption as the user reads it: without its accelerator marks.
std::string Caption(HWND window) {
  std::string text = Text(window), shown;
  for (size_t i = 0; i < text.size(); ++i) {
    // An '&' is dropped and the next character kept, so "&Yes" shows as "Yes" and "&&" as one "&";
    // a lone '&' at the end is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

struct Search {
  std::string className;
  std::string caption;  // "" for any
  HWND found = nullptr;
};

BOOL Match(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<Search*>(param);
  // Returning TRUE goes on enumerating and FALSE stops at the first match. A caption may match
  // either its shown form or its raw text.
  if (!IsWindowVisible(window) || !rtl::SameText(ClassOf(window), s->className)) return TRUE;
  if (!s->caption.empty() && Caption(window) != s->caption && Text(window) != s->caption) return TRUE;
  s->found = window;
  return FALSE;
}

HWND FindVisibleChild(HWND parent, const std::string& className, const std::string& caption) {
  Search s{className, caption};
  EnumChildWindows(parent, &Match, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Carries out one scripted answer; false when it cannot be.
bool Perform(Browser& b, const std::string& answer) {
  // The verb ends at the first blank and the rest is the argument as it stands, so "select C:\My
  // Files" gives the argument "C:\My Files".
  size_t blank = answer.find(' ');
  std::string verb = answer.substr(0, blank);
  std::string arg = blank == std::string::npos ? "" : answer.substr(blank + 1);
  if (verb == "select") return SelectPath(b, arg);
  if (verb == "select-item" && !arg.empty()) {
    Select(b, {"", arg});
    return true;
  }
  if (verb == "ok" || verb == "cancel") {
    HWND button = verb == "ok" ? b.ok : b.cancel;
    // A disabled button makes the answer fail instead of being passed over, so the script learns
    // it cannot be carried out.
    if (!IsWindowEnabled(button)) return false;
    SendMessage(button, BM_CLICK, 0, 0);
    return true;
  }
  if (verb == "click") {
    HWND button = FindVisibleChild(b.window, "BUTTON", arg);
    if (!button || !IsWindowEnabled(button)) return false;
    SendMessage(button, BM_CLICK, 0, 0);
    return true;
  }
  if (verb == "type") {
    HWND edit = FindVisibleChild(b.window, "EDIT", "");
    if (!edit) return false;
    SetWindowText(edit, arg.c_str());
    SendMessage(edit, WM_KEYUP, 0, 0);
    return true;
  }
  return false;
}

}  // namespace

LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info) {
  Browser b{info};
  std::string title = info->lpszTitle ? info->lpszTitle : "";
  b.window = CreateWindowEx(0, "#32770", "Browse for Folder", WS_VISIBLE, 200, 100, 300, 300, nullptr, 0);
  // User data is set before the window procedure, so every message BrowserProc gets finds b.
  // Because b lives on this frame, every way out destroys the window first.
  SetWindowLongPtr(b.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&b));
  SetWindowLongPtr(b.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BrowserProc));
  SetWindowLongPtr(b.window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(info->hwndOwner));
  // EnableWindow returns nonzero when the owner was already disabled; the owner is later
  // re-enabled only if it was enabled before.
  bool ownerWasDisabled = info->hwndOwner && EnableWindow(info->hwndOwner, FALSE);
  CreateWindowEx(0, "Static", title.c_str(), WS_VISIBLE, 15, 10, 270, 25, b.window, 0);
  b.tree = CreateWindowEx(0, "SysTreeView32", "", WS_VISIBLE, 15, 40, 270, 200, b.window, 0);
  b.ok = CreateWindowEx(0, "Button", "OK", WS_VISIBLE | WS_DISABLED, 130, 255, 75, 23, b.window, IDOK);
  b.cancel = CreateWindowEx(0, "Button", "Cancel", WS_VISIBLE, 210, 255, 75, 23, b.window, IDCANCEL);
  try {
    if (info->lpfn) info->lpfn(b.window, BFFM_INITIALIZED, 0, info->lParam);
    TellScreen(b.window, BrowserStage::shown);
    while (b.open) {
      std::optional<std::string> answer = TakeScriptAnswer("browse");
      // With no answer, a hook that returns true at waiting has let a person act once, and the
      // loop checks open again.
      if (!answer && TellScreen(b.window, BrowserStage::waiting)) continue;
      if (!answer)
        throw EScriptError(rtl::Format("No scripted answer to the folder browser \"%s\"", {rtl::AnsiString(title)}));
      if (!Perform(b, *answer))
        throw EScriptError(rtl::Format("Scripted answer \"%s\" cannot be carried out in the folder browser \"%s\"",
                                       {rtl::AnsiString(*answer), rtl::AnsiString(title)}));
      if (b.open) TellScreen(b.window, BrowserStage::changed);
    }
  } catch (...) {
    TellScreen(b.window, BrowserStage::closing);
    if (info->hwndOwner) EnableWindow(info->hwndOwner, !ownerWasDisabled);
    DestroyWindow(b.window);
    throw;
  }
  TellScreen(b.window, BrowserStage::closing);
  if (info->hwndOwner) EnableWindow(info->hwndOwner, !ownerWasDisabled);
  DestroyWindow(b.window);
  if (!b.chosen) return nullptr;
  if (info->pszDisplayName) {
    // strncpy leaves no zero when the name fills all MAX_PATH - 1 characters, so the last
    // character is set to zero afterwards.
    std::strncpy(info->pszDisplayName, b.selection.name.c_str(), MAX_PATH - 1);
    info->pszDisplayName[MAX_PATH - 1] = '\0';
  }
  return new ITEMIDLIST(b.selection);
}

void SetBrowserScreenHook(BrowserScreenHook hook) { screenHook = hook; }

BOOL SHGetPathFromIDList(LPITEMIDLIST item, char* path) {
  if (!path) return FALSE;
  path[0] = '\0';
  // The path and its zero must fit MAX_PATH characters: 259 characters fit and 260 are refused.
  if (!item || item->path.empty() || item->path.size() >= MAX_PATH) return FALSE;
  std::strcpy(path, item->path.c_str());
  return TRUE;
}

void CoTaskMemFree(void* memory) { delete static_cast<ITEMIDLIST*>(memory); }

}  // namespace win
