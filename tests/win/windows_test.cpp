/*
 * Exercises the window functions from win/windows.h in-process. The fixture creates a visible
 * top-level dialog at (100, 50), 400x300, for each test and destroys it afterwards, and each test
 * builds children under it. Two groups of file-scope globals carry state into free callbacks:
 * received collects what RecordingProc sees, while visited, stopAt and destroyOnVisit steer Visit
 * during EnumChildWindows. Each group is reset before it is read (received in SetUp, the others
 * inside the test), so tests do not depend on each other's order.
 */
#include "win/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/last_error.h"

namespace {

using namespace win;

// One call seen by RecordingProc, so tests can check which window got which message and with what
// parameters.
struct Received {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Received> received;

// A window procedure that records every message and keeps the default behaviour.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Records first, then hands the message to DefWindowProc, so the window keeps working and the
  // default result is returned unchanged.
  received.push_back({window, message, wParam, lParam});
  return DefWindowProc(window, message, wParam, lParam);
}

// A top-level dialog window, destroyed with everything below it after each test.
class Windows : public ::testing::Test {
protected:
  void SetUp() override {
    received.clear();
    // The rectangle test relies on this origin: a child at (10, 20) and a button at (5, 6) inside
    // it land at screen (115, 76).
    dialog = CreateWindowEx(0, "#32770", "Dialog", WS_VISIBLE, 100, 50, 400, 300, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override {
    // Skipped when a test already destroyed the dialog, so DestroyWindow is not called on a dead
    // handle.
    if (IsWindow(dialog)) DestroyWindow(dialog);
  }
  HWND Child(HWND parent, WORD id, const char* className = "STATIC", DWORD style = WS_VISIBLE, int x = 0, int y = 0) {
    return CreateWindowEx(0, className, "", style, x, y, 10, 10, parent, id);
  }
  std::string Text(HWND window, int size = 64) {
    // Filled with 'x' instead of zeros, so a missing terminator shows up as garbage rather than
    // passing unnoticed.
    std::vector<char> buffer(size, 'x');
    int n = GetWindowText(window, buffer.data(), size);
    // The count must equal the length up to the terminator; for example, a 6-byte buffer holding
    // "Setup of the program" must return 5.
    EXPECT_EQ(n, static_cast<int>(std::string(buffer.data()).size()));
    return buffer.data();
  }
  HWND dialog = nullptr;
};

TEST_F(Windows, ParentsChildrenAndDestructionOfADescendantTree) {
  HWND group = Child(dialog, 10);
  HWND inner = Child(group, 11);
  HWND sibling = Child(dialog, 12);
  EXPECT_EQ(GetParent(inner), group);
  EXPECT_EQ(GetParent(dialog), nullptr);
  EXPECT_TRUE(GetWindowLongPtr(inner, GWL_STYLE) & WS_CHILD);
  EXPECT_FALSE(GetWindowLongPtr(dialog, GWL_STYLE) & WS_CHILD);

  EXPECT_EQ(GetDlgItem(dialog, 12), sibling);
  EXPECT_EQ(GetDlgItem(dialog, 11), nullptr);  // a grandchild is not a dialog item
  EXPECT_EQ(GetDlgItem(group, 11), inner);

  EXPECT_TRUE(DestroyWindow(group));
  EXPECT_FALSE(IsWindow(group));
  EXPECT_FALSE(IsWindow(inner));
  EXPECT_TRUE(IsWindow(sibling));
  EXPECT_TRUE(IsWindow(dialog));
  // A new child with a freed window's id must get a new handle, which keeps group invalid for the
  // checks below.
  HWND fresh = Child(dialog, 10);
  EXPECT_NE(fresh, group);  // handles are not reused
  EXPECT_NE(fresh, inner);

  // Cleared first so the check sees the code set by the failing call itself, not a leftover.
  SetLastError(0);
  EXPECT_FALSE(DestroyWindow(group));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SetLastError(0);
  EXPECT_EQ(Child(inner, 1), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

std::vector<HWND> visited;
HWND stopAt = nullptr;
HWND destroyOnVisit = nullptr;

// Returning FALSE for stopAt ends the walk after that window is recorded, so stopAt is the last
// entry in visited.
BOOL Visit(HWND window, LPARAM parent) {
  visited.push_back(window);
  if (window == destroyOnVisit) {
    DestroyWindow(window);
    // The replacement goes under the handle passed as lParam; the third walk passes the dialog, so
    // it can be found as item 99 afterwards.
    CreateWindowEx(0, "STATIC", "", 0, 0, 0, 1, 1, reinterpret_cast<HWND>(parent), 99);
  }
  return window != stopAt;
}

TEST_F(Windows, EnumChildWindowsWalksParentsBeforeChildrenInCreationOrder) {
  HWND a = Child(dialog, 1);
  HWND b = Child(dialog, 2);
  HWND a1 = Child(a, 3);
  HWND b1 = Child(b, 4);
  HWND a2 = Child(a, 5);
  HWND a11 = Child(a1, 6);

  visited.clear();
  stopAt = destroyOnVisit = nullptr;
  EXPECT_TRUE(EnumChildWindows(dialog, &Visit, 0));
  // Depth-first: each window is followed by its whole subtree before its next sibling, and
  // siblings come in creation order even though b1 was created before a2.
  EXPECT_EQ(visited, (std::vector<HWND>{a, a1, a11, a2, b, b1}));

  visited.clear();
  stopAt = a2;
  EnumChildWindows(dialog, &Visit, 0);
  EXPECT_EQ(visited, (std::vector<HWND>{a, a1, a11, a2}));

  // Destroying a window on its visit skips its descendants; a window made during the walk is not visited.
  visited.clear();
  stopAt = nullptr;
  destroyOnVisit = a1;
  EnumChildWindows(dialog, &Visit, reinterpret_cast<LPARAM>(dialog));
  EXPECT_EQ(visited, (std::vector<HWND>{a, a1, a2, b, b1}));
  EXPECT_NE(GetDlgItem(dialog, 99), nullptr);

  // a1 was destroyed in the previous walk, so enumerating from it returns FALSE.
  EXPECT_FALSE(EnumChildWindows(a1, &Visit, 0));
}

TEST_F(Windows, WindowLongsReturnThePreviousValue) {
  HWND edit = Child(dialog, 7, "EDIT");
  EXPECT_EQ(GetWindowLongPtr(edit, GWLP_ID), 7);
  EXPECT_EQ(SetWindowLongPtr(edit, GWLP_ID, 8), 7);
  EXPECT_EQ(GetDlgItem(dialog, 8), edit);
  EXPECT_EQ(SetWindowLongPtr(edit, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(SetWindowLongPtr(edit, GWLP_USERDATA, 5), 1234);

  SetLastError(0);
  // An unknown index gives 0 with ERROR_INVALID_PARAMETER; a null window then overwrites it with
  // ERROR_INVALID_HANDLE without a reset between.
  EXPECT_EQ(GetWindowLongPtr(edit, 12345), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetWindowLongPtr(nullptr, GWLP_ID), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  char name[4];
  // Four bytes hold three characters and the terminator, so "EDIT" is cut to "EDI", and 3 is the
  // count copied, not the full length.
  EXPECT_EQ(GetClassName(edit, name, sizeof name), 3);
  EXPECT_STREQ(name, "EDI");
}

TEST_F(Windows, AReplacedProcedureGetsTheMessagesAndCanChainToTheOldOne) {
  HWND edit = Child(dialog, 7, "EDIT");
  LONG_PTR old = SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc));
  EXPECT_NE(old, 0);
  EXPECT_TRUE(SetWindowText(edit, "abc"));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].message, WM_SETTEXT);
  EXPECT_EQ(Text(edit), "abc");
  // The saved procedure stays callable and sees the text stored through the recorder.
  EXPECT_EQ(reinterpret_cast<WNDPROC>(old)(edit, WM_GETTEXTLENGTH, 0, 0), 3);

  // A null procedure is refused, so messages keep a procedure to go to.
  SetLastError(0);
  EXPECT_EQ(SetWindowLongPtr(edit, GWLP_WNDPROC, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(GetWindowTextLength(edit), 3);
}

TEST_F(Windows, TextIsKeptAndCutToTheBuffer) {
  EXPECT_EQ(Text(dialog), "Dialog");
  EXPECT_TRUE(SetWindowText(dialog, "Setup of the program"));
  EXPECT_EQ(GetWindowTextLength(dialog), 20);
  EXPECT_EQ(Text(dialog, 6), "Setup");
  EXPECT_EQ(Text(dialog, 1), "");
  EXPECT_EQ(GetWindowText(dialog, nullptr, 0), 0);
  EXPECT_TRUE(SetWindowText(dialog, nullptr));
  EXPECT_EQ(Text(dialog), "");
  EXPECT_FALSE(SetWindowText(nullptr, "x"));
}

TEST_F(Windows, RectanglesAreInScreenCoordinatesAndFollowTheParent) {
  HWND panel = Child(dialog, 1, "STATIC", WS_VISIBLE, 10, 20);
  HWND button = CreateWindowEx(0, "BUTTON", "OK", WS_VISIBLE, 5, 6, 75, 23, panel, IDOK);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(button, &r));
  // Screen position adds every ancestor's offset: 100 + 10 + 5 = 115 and 50 + 20 + 6 = 76, and
  // 75x23 gives 190 and 99.
  EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({115, 76, 190, 99}));

  EXPECT_TRUE(MoveWindow(dialog, 0, 0, 640, 480, TRUE));
  ASSERT_TRUE(GetWindowRect(button, &r));
  // The descendants move with the dialog: (0 + 10 + 5, 0 + 20 + 6) = (15, 26).
  EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({15, 26, 90, 49}));
  ASSERT_TRUE(GetWindowRect(dialog, &r));
  EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}), std::vector<LONG>({0, 0, 640, 480}));

  EXPECT_FALSE(GetWindowRect(dialog, nullptr));
  EXPECT_FALSE(MoveWindow(nullptr, 0, 0, 1, 1, TRUE));
}

TEST_F(Windows, AWindowIsVisibleOnlyWithAllItsAncestors) {
  HWND panel = Child(dialog, 1);
  HWND label = Child(panel, 2);
  HWND hidden = Child(panel, 3, "STATIC", 0);
  EXPECT_TRUE(IsWindowVisible(label));
  EXPECT_FALSE(IsWindowVisible(hidden));

  // ShowWindow returns whether the window was visible before, so a second SW_HIDE and the later
  // SW_SHOW both return FALSE.
  EXPECT_TRUE(ShowWindow(panel, SW_HIDE));
  EXPECT_FALSE(ShowWindow(panel, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(label));
  // Hiding the parent leaves the child's own flag set, which is why showing the panel brings the
  // label back.
  EXPECT_TRUE(GetWindowLongPtr(label, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(ShowWindow(panel, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(label));
  EXPECT_FALSE(IsWindowVisible(nullptr));
}

TEST_F(Windows, AButtonClickReachesItsParentOnlyWhileEnabled) {
  SetWindowLongPtr(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc));
  HWND ok = Child(dialog, IDOK, "Button");  // class names in any case
  HWND off = Child(dialog, IDCANCEL, "BUTTON", WS_VISIBLE | WS_DISABLED);

  // BM_CLICK sends one WM_COMMAND to the parent: the control ID in the low word, BN_CLICKED in the
  // high word, the button handle as lParam.
  EXPECT_EQ(SendMessage(ok, BM_CLICK, 0, 0), 0);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].window, dialog);
  EXPECT_EQ(received[0].message, WM_COMMAND);
  EXPECT_EQ(LOWORD(received[0].wParam), IDOK);
  EXPECT_EQ(HIWORD(received[0].wParam), BN_CLICKED);
  EXPECT_EQ(received[0].lParam, reinterpret_cast<LPARAM>(ok));

  received.clear();
  SendMessage(off, BM_CLICK, 0, 0);
  EXPECT_FALSE(EnableWindow(ok, FALSE));  // it was enabled
  // EnableWindow returns TRUE when the window was already disabled before the call.
  EXPECT_TRUE(EnableWindow(ok, FALSE));
  EXPECT_FALSE(IsWindowEnabled(ok));
  SendMessage(ok, BM_CLICK, 0, 0);
  EXPECT_TRUE(received.empty());

  EXPECT_TRUE(EnableWindow(off, TRUE));
  EXPECT_TRUE(IsWindowEnabled(off));
  SendMessage(off, BM_CLICK, 0, 0);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(LOWORD(received[0].wParam), IDCANCEL);

  // A button without a parent clicks into nothing.
  HWND lone = CreateWindowEx(0, "BUTTON", "", 0, 0, 0, 1, 1, nullptr, 1);
  EXPECT_EQ(SendMessage(lone, BM_CLICK, 0, 0), 0);
  // Destroyed by hand because it is not under the dialog that TearDown destroys.
  DestroyWindow(lone);
}

}  // namespace
