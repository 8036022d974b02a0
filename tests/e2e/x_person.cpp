/*
 * Drives the test's X server as an outside client would, through the XTest extension for keys,
 * pointer and buttons and through client messages for window-manager requests, then reads back
 * titles, pixels and focus. Shown() lists the viewable top-level windows and maps each to its
 * program's window, and every lookup by title (Find, WaitForWindow, WaitForFocus) goes through it.
 * Each query that may touch a window that has just vanished runs under IgnoringErrors, whose scope
 * must end before the next wait so that the errors it swallowed are flushed first.
 */
#include "tests/e2e/x_person.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <stdexcept>

#include "tests/common/wait_for.h"

namespace tests {

namespace {

// Windows come and go while a person looks: an error about one that has gone is no
// failure. The handler is the process's, so it is set only while the person asks.
class IgnoringErrors {
public:
  // The previous handler is taken when the guard is made, so guards nested in one another (Title
  // inside Titles) each put back the one they found.
  explicit IgnoringErrors(::Display* display) : display_(display), previous_(XSetErrorHandler(&Ignore)) {}
  ~IgnoringErrors() {
    // Errors arrive asynchronously; syncing while Ignore is still installed makes every error
    // caused by the guarded requests land here rather than in the process's own handler.
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }

private:
  static int Ignore(::Display*, XErrorEvent*) { return 0; }
  ::Display* display_;
  XErrorHandler previous_;
};

// The window of a program at or below the top-level window: the one with WM_STATE,
// which a window manager sets on the windows it frames; the window itself when none has.
Window ClientWindow(::Display* display, Window top) {
  const Atom state = XInternAtom(display, "WM_STATE", False);
  // A breadth-first walk from the frame, so the shallowest descendant carrying WM_STATE wins.
  std::vector<Window> queue{top};
  for (size_t i = 0; i < queue.size(); ++i) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 fetches no data, only the type, which is None when the window lacks the
    // property.
    XGetWindowProperty(display, queue[i], state, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data) XFree(data);
    if (type != None) return queue[i];
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    // A window gone between steps makes XQueryTree fail, and its subtree is skipped.
    if (XQueryTree(display, queue[i], &root, &parent, &children, &n)) queue.insert(queue.end(), children, children + n);
    if (children) XFree(children);
  }
  return top;
}

}  // namespace

// Blue above 0x60 with red and green both below 0x40; for example 0x202080 counts and 0x404080
// does not.
bool Marked(uint32_t color) { return (color & 0xFF) > 0x60 && (color >> 16) < 0x40 && ((color >> 8) & 0xFF) < 0x40; }

uint32_t XPicture::At(int x, int y) const {
  // Rows are width * 3 bytes long with no padding, in R, G, B order, so (x, y) starts at (y *
  // width + x) * 3.
  const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
}

int XPicture::Dark(int left, int top, int right, int bottom) const {
  int dark = 0;
  // Clipped to the picture. A pixel counts when each channel is below 0x40, e.g. 0x3F3F3F counts
  // and 0x404040 does not.
  for (int y = std::max(0, top); y < bottom && y < height; ++y)
    for (int x = std::max(0, left); x < right && x < width; ++x) dark += (At(x, y) & 0xC0C0C0) == 0;
  return dark;
}

XPicture XPicture::Part(int left, int top, int right, int bottom) const {
  XPicture part;
  // The right and bottom edges are clipped to the picture, e.g. width 100 and Part(90, 0, 120, 10)
  // gives a 10-pixel-wide part.
  part.width = std::max(0, std::min(right, width) - left);
  part.height = std::max(0, std::min(bottom, height) - top);
  for (int y = top; y < top + part.height; ++y)
    part.rgb.insert(part.rgb.end(), &rgb[(static_cast<size_t>(y) * width + left) * 3],
                    &rgb[(static_cast<size_t>(y) * width + left + part.width) * 3]);
  return part;
}

XPerson::XPerson() : display_(XOpenDisplay(nullptr)) {
  int event, error, major, minor;
  // The display is checked first, so XTest is only queried on an open connection.
  if (!display_ || !XTestQueryExtension(display_, &event, &error, &major, &minor))
    throw std::runtime_error("no X server with the XTest extension");
}

XPerson::~XPerson() { XCloseDisplay(display_); }

std::string XPerson::Title(Window window) const {
  IgnoringErrors guard(display_);
  XTextProperty property;
  std::string title;
  // A window without WM_NAME, or one that is gone, gives the empty title.
  if (!XGetWMName(display_, window, &property)) return title;
  char** list = nullptr;
  int count = 0;
  // Success is 0 and a positive result only counts characters that could not be converted, so a
  // partly converted title is still taken.
  if (Xutf8TextPropertyToTextList(display_, &property, &list, &count) >= Success && count > 0) title = list[0];
  if (list) XFreeStringList(list);
  XFree(property.value);
  return title;
}

std::vector<Window> XPerson::Shown() const {
  IgnoringErrors guard(display_);
  std::vector<Window> shown;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  // XQueryTree gives the root's children bottommost first, so Shown(), and with it Find, go in
  // stacking order from the bottom.
  XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
  // Only viewable (mapped) frames count; each is then mapped to the program's window inside any
  // frame.
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
      shown.push_back(ClientWindow(display_, children[i]));
  }
  if (children) XFree(children);
  return shown;
}

std::vector<std::string> XPerson::Titles() const {
  std::vector<std::string> titles;
  for (Window window : Shown()) titles.push_back(Title(window));
  return titles;
}

Window XPerson::Find(const std::string& title) const {
  for (Window window : Shown())
    if (Title(window) == title) return window;
  // 0 is None, which no real window has.
  return 0;
}

XPicture XPerson::Grab(Window window) const {
  IgnoringErrors guard(display_);
  XPicture picture;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, window, &attributes)) return picture;
  // The whole window from its own origin, in the server's pixel layout.
  XImage* image = XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.width = attributes.width;
  picture.height = attributes.height;
  picture.rgb.reserve(static_cast<size_t>(picture.width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      // Each mask picks out one 8-bit channel, which the shift moves into the low byte.
      picture.rgb.push_back(static_cast<uint8_t>((pixel & image->red_mask) >> 16));
      picture.rgb.push_back(static_cast<uint8_t>((pixel & image->green_mask) >> 8));
      picture.rgb.push_back(static_cast<uint8_t>(pixel & image->blue_mask));
    }
  XDestroyImage(image);
  return picture;
}

bool XPerson::Painted(Window window) const {
  const XPicture picture = Grab(window);
  // The lower right corner is taken because the header notes it shows the form's background; a
  // zero there means the server still holds the unpainted black.
  return picture.width > 0 && picture.height > 0 && picture.At(picture.width - 1, picture.height - 1) != 0;
}

void XPerson::Origin(Window window, int& x, int& y) const {
  IgnoringErrors guard(display_);
  Window child;
  // The window's (0, 0) translated into root coordinates, which XTest pointer motion uses.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
}

void XPerson::Key(KeySym symbol, bool down) {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, symbol), down, CurrentTime);
}

void XPerson::Press(std::initializer_list<const char*> keys) {
  for (const char* key : keys) Key(XStringToKeysym(key), true);
  // Released in reverse, e.g. {"Alt_L", "p"} goes Alt down, p down, p up, Alt up.
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) Key(XStringToKeysym(*it), false);
  XSync(display_, False);
}

void XPerson::Type(const std::string& text) {
  for (unsigned char c : text) {
    KeySym symbol = c;  // Latin-1 characters are their own key symbols
    KeyCode code = XKeysymToKeycode(display_, symbol);
    // Shift is needed when the key's unshifted symbol differs, e.g. 'A' shares its key with 'a',
    // whose level-0 symbol is 'a'.
    bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol;
    if (shifted) Key(XK_Shift_L, true);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (shifted) Key(XK_Shift_L, false);
  }
  XSync(display_, False);
}

void XPerson::Click(Window window, int x, int y) {
  int left = 0, top = 0;
  Origin(window, left, top);
  // Window coordinates made absolute, since fake motion is relative to the screen.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), left + x, top + y, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XSync(display_, False);
}

void XPerson::DoubleClick(Window window, int x, int y) {
  int left = 0, top = 0;
  Origin(window, left, top);
  // The pointer is first moved 20 pixels off and synced, so the next click arrives as a fresh
  // motion and nothing pressed before pairs with the two clicks.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), left + x + 20, top + y + 20, CurrentTime);
  XSync(display_, False);
  Click(window, x, y);
  Click(window, x, y);
}

void XPerson::Message(Window destination, long mask, Window window, const char* type,
                      std::initializer_list<long> data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, type, False);
  event.xclient.format = 32;
  // The values fill data.l from its start, and the rest stay zero from the value-initialised
  // event.
  std::copy(data.begin(), data.end(), event.xclient.data.l);
  XSendEvent(display_, destination, False, mask, &event);
  XSync(display_, False);
}

void XPerson::ToManager(Window window, const char* type, std::initializer_list<long> data) {
  // The root with both substructure masks, which is how the window manager receives requests about
  // client windows.
  Message(DefaultRootWindow(display_), SubstructureRedirectMask | SubstructureNotifyMask, window, type, data);
}

void XPerson::CloseBox(Window window) {
  const long close = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  // Sent straight to the window's own client with no event mask, as a manager does on a close-box
  // click; data are the protocol atom and a time.
  Message(window, NoEventMask, window, "WM_PROTOCOLS", {close, CurrentTime});
}

void XPerson::CloseByManager(Window window) {
  ToManager(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});  // 2: a pager's or a person's request
}

void XPerson::Minimise(Window window) { ToManager(window, "WM_CHANGE_STATE", {IconicState}); }

// Source 2 (a pager), the time, and 0 for no currently active window.
void XPerson::Restore(Window window) { ToManager(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0}); }

bool XPerson::AsksForCloseBox(Window window) const {
  IgnoringErrors guard(display_);
  const Atom hints = XInternAtom(display_, "_MOTIF_WM_HINTS", False);
  constexpr long kFunctions = 1, kAll = 1, kClose = 32;  // the flag and the functions
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Without the property, or with the functions flag clear, the window asks for every box.
  bool asks = true;
  if (XGetWindowProperty(display_, window, hints, 0, 5, False, hints, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count >= 2) {
    const long* values = reinterpret_cast<const long*>(data);
    // "All" names the functions left out; otherwise the ones offered.
    if (values[0] & kFunctions) asks = (values[1] & kAll) ? !(values[1] & kClose) : (values[1] & kClose) != 0;
  }
  if (data) XFree(data);
  return asks;
}

bool XPerson::ManagerAllows(Window window, const char* action) const {
  IgnoringErrors guard(display_);
  const Atom allowed = XInternAtom(display_, action, False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool allows = false;
  if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_ALLOWED_ACTIONS", False), 0, 64, False,
                         XA_ATOM, &type, &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const Atom* actions = reinterpret_cast<const Atom*>(data);
    // The property is read as at most 64 atoms; the action is allowed only when its atom is among
    // them.
    allows = std::find(actions, actions + count, allowed) != actions + count;
  }
  if (data) XFree(data);
  return allows;
}

bool XPerson::KillShownClients() {
  {
    IgnoringErrors guard(display_);
    // The guard's scope ends here, so the sync that flushes errors about windows already gone
    // happens before the wait starts.
    for (Window window : Shown()) XKillClient(display_, window);
  }
  // The result is WaitFor's, false when windows were still shown at its deadline.
  return WaitFor([&] { return Titles().empty(); });
}

Window XPerson::WaitForWindow(const std::string& title, std::chrono::seconds deadline) {
  Window found = 0;
  // found keeps the last lookup, which is 0 if the deadline passed without a match.
  WaitFor([&] { return (found = Find(title)) != 0; }, deadline);
  return found;
}

Window XPerson::WaitForFocus(const std::string& title) {
  Window found = 0;
  const bool focused = WaitFor([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // The window found must be the focus itself, and Find gives the program's window, not the
    // manager's frame.
    return (found = Find(title)) != 0 && focus == found;
  });
  // 0 when the window never showed, or never took the focus, in WaitFor's time.
  return focused ? found : 0;
}

}  // namespace tests
