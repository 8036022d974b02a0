// Windows as records of the layer: a handle, class name, text, style bits, rectangle,
// parent, identifier and window procedure. The records are the same with and without a
// display, so code that searches or changes another window's children behaves alike in
// both. A child's rectangle is kept relative to its parent; GetWindowRect answers in
// screen coordinates (a window's client area starts at its top-left corner).
//
// The classes "BUTTON" and "EDIT" have their own procedures: a button sends its parent
// WM_COMMAND with BN_CLICKED when it gets BM_CLICK while enabled. Any other class uses
// DefWindowProc, which keeps the text. A procedure set with SetWindowLongPtr(GWLP_WNDPROC)
// replaces the class's one.
#pragma once
#include <cstdint>

#include "win/types.h"

namespace win {

using LRESULT = intptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LONG_PTR = intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

struct RECT {
  LONG left, top, right, bottom;
};

constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_AUTOCHECKBOX = 0x3, BS_GROUPBOX = 0x7;
constexpr DWORD ES_MULTILINE = 0x4, ES_READONLY = 0x800;
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2, CBS_DROPDOWNLIST = 0x3;

constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_USER = 0x0400;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WORD BN_CLICKED = 0;
constexpr WORD IDOK = 1;
constexpr WORD IDCANCEL = 2;

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HWNDPARENT = -8;  // a top-level window's owner
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWLP_USERDATA = -21;


inline WORD LOWORD(uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
inline WORD HIWORD(uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
inline WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16); }

// x and y are relative to the parent (screen coordinates for a window without one).
// A child is WS_CHILD implicitly. Fails (nullptr, ERROR_INVALID_HANDLE) for a parent
// that is not a window.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, WORD id);
// Destroys the window and all its descendants.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
HWND GetDlgItem(HWND parent, int id);

// The class name copied into buffer (at most size - 1 characters and a null); its length.
int GetClassName(HWND window, char* buffer, int size);
LONG_PTR GetWindowLongPtr(HWND window, int index);
// The previous value. A null GWLP_WNDPROC is refused (0, ERROR_INVALID_PARAMETER).
LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value);

BOOL SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* buffer, int size);
int GetWindowTextLength(HWND window);

// Calls callback for every descendant, parents before their children, in creation order,
// until it returns FALSE. Windows created during the walk are not visited.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);

BOOL GetWindowRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// The previous visibility.
BOOL ShowWindow(HWND window, UINT command);
// Visible, and so is every ancestor.
BOOL IsWindowVisible(HWND window);
// The previous state: TRUE when the window was disabled.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Start-up and shutdown of the window table; shutdown forgets every window.
void StartWindows();
void StopWindows();

}  // namespace win
