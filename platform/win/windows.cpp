/*
 * Emulates windows as entries in one table that StartWindows creates and StopWindows frees;
 * outside that span every lookup finds nothing. Handles are a counter from 0x20000, never reused,
 * so map order is creation order and a destroyed handle stays invalid. Text reads and writes go
 * through SendMessage to the window's procedure, ButtonProc or DefWindowProc unless a program
 * installs its own with SetWindowLongPtr.
 */
#include "win/windows.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "rtl/strings.h"
#include "win/last_error.h"

namespace win {

namespace {

// parent (0 for top-level) decides position and what DestroyWindow removes; owner is only stored
// and read back through GWLP_HWNDPARENT.
struct Window {
  std::string className;
  std::string text;
  DWORD style = 0;
  RECT rect{};  // relative to the parent
  uintptr_t parent = 0;
  LONG_PTR owner = 0;
  WORD id = 0;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
};

struct Windows {
  std::map<uintptr_t, Window> windows;  // by handle value; handles grow, so the map keeps creation order
  uintptr_t nextHandle = 0x20000;       // handles are never reused
};

Windows* table = nullptr;

// Sets no last error; Checked is the reporting variant.
Window* Find(HWND handle) {
  if (!table) return nullptr;
  auto it = table->windows.find(reinterpret_cast<uintptr_t>(handle));
  return it == table->windows.end() ? nullptr : &it->second;
}

// The window of a handle, or nullptr with ERROR_INVALID_HANDLE.
Window* Checked(HWND handle) {
  Window* w = Find(handle);
  if (!w) SetLastError(ERROR_INVALID_HANDLE);
  return w;
}

HWND Handle(uintptr_t value) { return reinterpret_cast<HWND>(value); }

// Returns the count copied without the terminator; a null buffer or size 0 copies nothing.
int CopyText(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  int n = std::min(static_cast<int>(text.size()), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return n;
}

// The descendants of parent, parents before children, in creation order.
void CollectDescendants(uintptr_t parent, std::vector<uintptr_t>& found) {
  // Depth first: for A with children B (child D) and C, the list is B, D, C.
  for (const auto& [handle, w] : table->windows)
    if (w.parent == parent) {
      found.push_back(handle);
      CollectDescendants(handle, found);
    }
}

// An enabled button turns BM_CLICK into WM_COMMAND to its parent, with its id in the low word,
// BN_CLICKED in the high word and itself as lParam; a disabled one swallows the click.
LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BM_CLICK) {
    if (IsWindowEnabled(window))
      SendMessage(GetParent(window), WM_COMMAND,
                  MAKEWPARAM(static_cast<WORD>(GetWindowLongPtr(window, GWLP_ID)), BN_CLICKED),
                  reinterpret_cast<LPARAM>(window));
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

WNDPROC ClassProc(const std::string& className) {
  // Matched without regard to case, so "button" also gets ButtonProc.
  if (rtl::SameText(className, "BUTTON")) return &ButtonProc;
  return &DefWindowProc;
}

}  // namespace

void StartWindows() { table = new Windows(); }

void StopWindows() {
  delete table;
  table = nullptr;
}

HWND CreateWindowEx(DWORD, const char* className, const char* windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, WORD id) {
  // A null parent makes a top-level window; a given parent must exist.
  if (!table || (parent && !Find(parent))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Window w;
  w.className = className ? className : "";
  w.text = windowName ? windowName : "";
  w.style = parent ? style | WS_CHILD : style;
  // x 10 with width 50 gives left 10, right 60.
  w.rect = {x, y, x + width, y + height};
  w.parent = reinterpret_cast<uintptr_t>(parent);
  w.id = id;
  w.proc = ClassProc(w.className);
  uintptr_t handle = table->nextHandle++;
  table->windows.emplace(handle, std::move(w));
  return Handle(handle);
}

BOOL DestroyWindow(HWND window) {
  if (!Checked(window)) return FALSE;
  // The window goes first, then its whole subtree; none of them receives a message.
  std::vector<uintptr_t> doomed{reinterpret_cast<uintptr_t>(window)};
  CollectDescendants(doomed[0], doomed);
  for (uintptr_t handle : doomed) table->windows.erase(handle);
  return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }

HWND GetParent(HWND window) {
  Window* w = Checked(window);
  return w ? Handle(w->parent) : nullptr;
}

HWND GetDlgItem(HWND parent, int id) {
  if (Checked(parent))
    for (const auto& [handle, w] : table->windows)
      if (w.parent == reinterpret_cast<uintptr_t>(parent) && w.id == id) return Handle(handle);
  return nullptr;
}

int GetClassName(HWND window, char* buffer, int size) {
  Window* w = Checked(window);
  return w ? CopyText(w->className, buffer, size) : 0;
}

LONG_PTR GetWindowLongPtr(HWND window, int index) {
  Window* w = Checked(window);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID: return w->id;
    // The parent when there is one, else the owner.
    case GWLP_HWNDPARENT: return w->parent ? static_cast<LONG_PTR>(w->parent) : w->owner;
    case GWL_STYLE: return w->style;
    case GWLP_USERDATA: return w->userData;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
  if (index == GWLP_WNDPROC && value == 0) {  // a window must keep a procedure to send to
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Also reports a bad handle or index and returns 0; for an unknown index the switch below then
  // changes nothing.
  LONG_PTR previous = GetWindowLongPtr(window, index);
  Window* w = Find(window);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_ID: w->id = static_cast<WORD>(value); break;
    // Changes only the owner, never the parent that GetParent and positions use.
    case GWLP_HWNDPARENT: w->owner = value; break;
    case GWL_STYLE: w->style = static_cast<DWORD>(value); break;
    case GWLP_USERDATA: w->userData = value; break;
  }
  return previous;
}

BOOL SetWindowText(HWND window, const char* text) {
  return Checked(window) ? static_cast<BOOL>(SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text))) : FALSE;
}

int GetWindowText(HWND window, char* buffer, int size) {
  return Checked(window) ? static_cast<int>(SendMessage(window, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)))
                         : 0;
}

int GetWindowTextLength(HWND window) {
  return Checked(window) ? static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
  if (!Checked(parent)) return FALSE;
  std::vector<uintptr_t> children;
  CollectDescendants(reinterpret_cast<uintptr_t>(parent), children);
  for (uintptr_t handle : children)
    if (Find(Handle(handle)) && !callback(Handle(handle), param)) break;
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  Window* w = Checked(window);
  if (!w || !rect) return FALSE;
  *rect = w->rect;
  // A child at (5,5) inside a parent at (100,50) reports left 105, top 55.
  for (Window* p = Find(Handle(w->parent)); p; p = Find(Handle(p->parent))) {
    rect->left += p->rect.left;
    rect->right += p->rect.left;
    rect->top += p->rect.top;
    rect->bottom += p->rect.top;
  }
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  Window* w = Checked(window);
  if (!w) return FALSE;
  w->rect = {x, y, x + width, y + height};
  return TRUE;
}

BOOL ShowWindow(HWND window, UINT command) {
  Window* w = Checked(window);
  if (!w) return FALSE;
  // Returns the previous visibility; any command but SW_HIDE shows the window.
  BOOL previous = (w->style & WS_VISIBLE) != 0;
  if (command == SW_HIDE)
    w->style &= ~WS_VISIBLE;
  else
    w->style |= WS_VISIBLE;
  return previous;
}

BOOL IsWindowVisible(HWND window) {
  // Visible only when the window and every ancestor carry WS_VISIBLE; the final Find makes an
  // unknown handle FALSE.
  for (Window* w = Find(window); w; w = Find(Handle(w->parent)))
    if (!(w->style & WS_VISIBLE)) return FALSE;
  return Find(window) != nullptr;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = Checked(window);
  if (!w) return FALSE;
  // Returns the previous disabled state, not the enabled one.
  BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  Window* w = Find(window);
  return w && !(w->style & WS_DISABLED);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Checked(window);
  // The current procedure handles the message, possibly one the program installed.
  return w ? w->proc(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(window);
  if (!w) return 0;
  switch (message) {
    case WM_SETTEXT:
      // A null lParam clears the text.
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return TRUE;
    // wParam carries the buffer size.
    case WM_GETTEXT: return CopyText(w->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
  }
  return 0;
}

}  // namespace win
