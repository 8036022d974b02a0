// A person at the test's X server, as a separate client: finds the programs' windows
// by title, presses keys and clicks with real input (the XTest extension), and reads
// back what the server shows (the window's pixels, its WM_NAME), never the layer's
// own picture.
#pragma once
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tests {

// The dark blue of a selected row and of a progress bar's filled part.
bool Marked(uint32_t color);

// A window's pixels as the X server holds them: rows of RGB bytes.
struct XPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // The pixel as 0xRRGGBB.
  uint32_t At(int x, int y) const;
  // Pixels of the rectangle that are nearly black (text).
  int Dark(int left, int top, int right, int bottom) const;
  // The part of the picture inside the rectangle.
  XPicture Part(int left, int top, int right, int bottom) const;
  bool operator==(const XPicture& other) const = default;
};

class XPerson {
public:
  XPerson();  // on DISPLAY; std::runtime_error without XTest
  ~XPerson();
  XPerson(const XPerson&) = delete;
  XPerson& operator=(const XPerson&) = delete;

  ::Display* Display() const { return display_; }
  // The shown top-level window of that title (WM_NAME, in UTF-8); 0 when none.
  Window Find(const std::string& title) const;
  // The titles of the shown top-level windows.
  std::vector<std::string> Titles() const;
  std::string Title(Window window) const;
  XPicture Grab(Window window) const;
  // Whether the window's first paint has reached the server: until then a window
  // shows black, which a wait for dark pixels would take for text (its lower right
  // corner is the form's own background).
  bool Painted(Window window) const;
  // The window's place on the screen.
  void Origin(Window window, int& x, int& y) const;

  // Presses the keys together (modifiers first, "Alt_L", "Shift_L", "Return",
  // "Tab", "Escape", "p", ...) and lets them go in reverse.
  void Press(std::initializer_list<const char*> keys);
  // Types the text key by key (Shift where the keyboard needs it).
  void Type(const std::string& text);
  // Moves the pointer to (x, y) of the window and clicks the left button.
  void Click(Window window, int x, int y);
  // Clicks twice there, the second click within the double-click time; the pointer
  // comes from elsewhere, so that no click before counts with them.
  void DoubleClick(Window window, int x, int y);
  // Asks the window to close, as a window manager's close box does (WM_DELETE_WINDOW).
  void CloseBox(Window window);
  // Asks the window manager to close the window, as a person does with the frame's
  // close box (_NET_CLOSE_WINDOW to the root; the manager sends WM_DELETE_WINDOW).
  void CloseByManager(Window window);
  // Asks the window manager to minimise the window, as the frame's minimise box does
  // (WM_CHANGE_STATE to the root).
  void Minimise(Window window);
  // Asks the window manager to bring a minimised window back, as a click on its task
  // bar button does (_NET_ACTIVE_WINDOW to the root, from a pager).
  void Restore(Window window);
  // Whether the program asks the window manager for a close box on the window's
  // frame (_MOTIF_WM_HINTS; a window without them asks for every box).
  bool AsksForCloseBox(Window window) const;
  // Whether the window manager offers the action (_NET_WM_ACTION_RESIZE, ...) on the
  // window's frame, as it states in _NET_WM_ALLOWED_ACTIONS.
  bool ManagerAllows(Window window, const char* action) const;

  // Ends the connections of the programs whose windows are shown (what a person
  // does with xkill), and waits until their windows have gone.
  bool KillShownClients();
  // The window of that title, once it is shown; 0 after the deadline.
  Window WaitForWindow(const std::string& title, std::chrono::seconds deadline = std::chrono::seconds(60));
  // The window of that title once it also holds the keyboard focus, as a person waits
  // for a box before pressing a key: a key pressed before goes to another window.
  Window WaitForFocus(const std::string& title);

private:
  // The mapped top-level windows: the programs' own, inside any frame a window
  // manager put round them.
  std::vector<Window> Shown() const;
  void Key(KeySym symbol, bool down);
  // A client message of that type about the window, sent to destination.
  void Message(Window destination, long mask, Window window, const char* type, std::initializer_list<long> data);
  // The same to the window manager, on the root.
  void ToManager(Window window, const char* type, std::initializer_list<long> data);
  ::Display* display_;
};

}  // namespace tests
