/*
 * Shows a message box through libX11, which is loaded only when a box is first needed. OpenXlib
 * looks up each Xlib function once with dlopen and dlsym. ShowPlainWindow then opens the display
 * and the first font that loads, and hands both to a PlainBox. SetText turns the text into the
 * font's two-byte characters and wraps it into lines_. Run must come after SetText, because it
 * sizes a fixed window from those lines and the OK button, then loops on events until the box is
 * closed. Xlib errors are ignored while the box is up, and XSync flushes them before the old
 * handler returns.
 */
#include "win/plain_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rtl/codepage.h"

namespace win {

namespace {

// The Xlib functions the box calls, looked up in libX11 when the first box is shown.
#define PLAIN_WINDOW_XLIB(F)                                                                                    \
  F(XOpenDisplay) F(XCloseDisplay) F(XInternAtom) F(XCreateSimpleWindow) F(XChangeProperty) F(XSetWMProtocols) \
  F(XSetWMNormalHints) F(XSelectInput) F(XMapWindow) F(XNextEvent) F(XLoadQueryFont) F(XFreeFont)             \
  F(XCreateGC) F(XFreeGC) F(XSetForeground) F(XSetFont) F(XFillRectangle) F(XDrawRectangle) F(XDrawString16) \
  F(XTextWidth16) F(XAllocColor) F(XSetInputFocus) F(XLookupKeysym) F(XSetErrorHandler) F(XSync)

// One function pointer per name in the list, typed by decltype from the header's own declaration,
// so every call through it keeps Xlib's signature.
struct Xlib {
#define PLAIN_WINDOW_POINTER(name) decltype(&::name) name = nullptr;
  PLAIN_WINDOW_XLIB(PLAIN_WINDOW_POINTER)
#undef PLAIN_WINDOW_POINTER
};

// libX11's functions; null when the library or one of them is missing. The library
// stays loaded: a program ends soon after its plain message.
const Xlib* OpenXlib() {
  static Xlib x;
  // A function-local static runs this lambda once. The && chain stops at the first name that is
  // missing, and from then on OpenXlib returns null on every call.
  static const bool opened = [] {
    void* library = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    bool found = library != nullptr;
#define PLAIN_WINDOW_LOOKUP(name) \
  found = found && (x.name = reinterpret_cast<decltype(x.name)>(::dlsym(library, #name))) != nullptr;
    PLAIN_WINDOW_XLIB(PLAIN_WINDOW_LOOKUP)
#undef PLAIN_WINDOW_LOOKUP
    return found;
  }();
  return opened ? &x : nullptr;
}

// A Unicode font first; the X server's own "fixed" (Latin-1) wherever there is no other.
constexpr const char* kFonts[] = {"-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso10646-1", "fixed"};
// Sizes in pixels; kTextWidth is the widest a wrapped line may grow before Wrap breaks it.
constexpr int kMargin = 16, kTextWidth = 420, kMinWidth = 200, kButtonWidth = 75, kButtonHeight = 25;
constexpr uint32_t kFace = 0xC0C0C0, kHighlight = 0xFFFFFF, kShadow = 0x808080, kText = 0x000000;

// Returning 0 discards the error instead of ending the program with Xlib's default handler.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

using Text = std::vector<XChar2b>;

class PlainBox {
public:
  PlainBox(const Xlib& x, Display* display, XFontStruct* font) : x_(x), display_(display), font_(font) {}

  // The text in the font's characters ("?" for one it lacks), wrapped between words
  // (inside a word wider than the line) and at its own line breaks.
  void SetText(const std::u16string& text) {
    // The loop runs to i == size so the last paragraph is wrapped too. "a\n\nb" gives three lines,
    // the middle one empty, since Wrap emits a line even for an empty paragraph.
    Text paragraph;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == u'\n') {
        Wrap(paragraph);
        paragraph.clear();
      } else if (text[i] != u'\r' && (text[i] < 0xDC00 || text[i] > 0xDFFF)) {  // a pair shows as one "?"
        paragraph.push_back(Character(text[i]));
      }
    }
  }

  // Shows the box until it is closed.
  void Run(const std::string& title, bool closeOnceShown) {
    const int screen = DefaultScreen(display_);
    int textWidth = 0;
    for (const Text& line : lines_) textWidth = std::max(textWidth, Width(line));
    const int lineHeight = font_->ascent + font_->descent;
    // The window is wide enough for the widest line and for the button, plus margins, and never
    // narrower than kMinWidth. A widest line of 300 gives 332; a short text gets 200.
    const int width = std::max({kMinWidth, textWidth + 2 * kMargin, kButtonWidth + 2 * kMargin});
    // Top margin, the lines, a margin, the button, then the bottom margin. Two lines of height 13
    // give 16+26+16+25+16 = 99.
    const int height = kMargin + static_cast<int>(lines_.size()) * lineHeight + kMargin + kButtonHeight + kMargin;
    // OK is centred across the window and sits one margin above the bottom edge; OnOk and Draw
    // both use this rectangle.
    ok_ = {static_cast<short>((width - kButtonWidth) / 2), static_cast<short>(height - kMargin - kButtonHeight),
           kButtonWidth, kButtonHeight};
    text_ = Pixel(kText);
    highlight_ = Pixel(kHighlight);
    shadow_ = Pixel(kShadow);
    // The window is centred on the screen, has no border, and uses the face colour as its
    // background, so Expose clears it to that colour.
    window_ = x_.XCreateSimpleWindow(display_, RootWindow(display_, screen),
                                     (DisplayWidth(display_, screen) - width) / 2,
                                     (DisplayHeight(display_, screen) - height) / 2, width, height, 0,
                                     BlackPixel(display_, screen), Pixel(kFace));
    // The title is UTF-8, and it is set under both the old and the newer property name so that
    // either kind of window manager shows it.
    SetProperty("WM_NAME", "UTF8_STRING", 8, title.data(), static_cast<int>(title.size()));
    SetProperty("_NET_WM_NAME", "UTF8_STRING", 8, title.data(), static_cast<int>(title.size()));
    const long dialog = static_cast<long>(x_.XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False));
    SetProperty("_NET_WM_WINDOW_TYPE", "ATOM", 32, &dialog, 1);
    Atom close = x_.XInternAtom(display_, "WM_DELETE_WINDOW", False);
    x_.XSetWMProtocols(display_, window_, &close, 1);
    // Equal minimum and maximum sizes ask the window manager not to resize the box, since the
    // layout is computed once.
    XSizeHints size{};
    size.flags = PPosition | PMinSize | PMaxSize;
    size.min_width = size.max_width = width;
    size.min_height = size.max_height = height;
    x_.XSetWMNormalHints(display_, window_, &size);
    x_.XSelectInput(display_, window_, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask);
    gc_ = x_.XCreateGC(display_, window_, 0, nullptr);
    x_.XSetFont(display_, gc_, font_->fid);
    x_.XMapWindow(display_, window_);

    bool shown = false, closed = false, pressed = false;
    while (!closed) {
      XEvent event;
      x_.XNextEvent(display_, &event);
      switch (event.type) {
        case Expose:
          // A count above zero means more Expose events of the same series follow, so only the
          // last one draws.
          if (event.xexpose.count > 0) break;
          // No window manager may give the box the keyboard: it takes it itself.
          if (!shown) x_.XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
          shown = true;
          Draw(lineHeight);
          // With closeOnceShown the loop ends after the first complete draw.
          closed = closeOnceShown;
          break;
        case KeyPress: {
          const KeySym key = x_.XLookupKeysym(&event.xkey, 0);
          // Index 0 reads the unshifted keysym, so Return, keypad Enter and Escape close the box
          // whatever the modifiers.
          closed = key == XK_Return || key == XK_KP_Enter || key == XK_Escape;
          break;
        }
        case ButtonPress:
          // A click counts only when button 1 is both pressed and released inside OK; pressing on
          // OK and releasing elsewhere does nothing.
          pressed = event.xbutton.button == Button1 && OnOk(event.xbutton.x, event.xbutton.y);
          break;
        case ButtonRelease:
          closed = pressed && event.xbutton.button == Button1 && OnOk(event.xbutton.x, event.xbutton.y);
          pressed = false;
          break;
        case ClientMessage:
          // The window manager's close sends a ClientMessage carrying the WM_DELETE_WINDOW atom
          // registered above.
          closed = static_cast<Atom>(event.xclient.data.l[0]) == close;
          break;
      }
    }
    // Only the GC is freed here; the window goes with the display, which the caller closes.
    x_.XFreeGC(display_, gc_);
  }

private:
  // The font's character for c: "?" for one the font lacks and for a surrogate.
  XChar2b Character(char16_t c) const {
    // The code unit is split into byte1 and byte2 and checked against the font's ranges. U+00E9 is
    // byte1 0 and byte2 0xE9, so a font whose byte1 range is only 0 accepts nothing from U+0100
    // up.
    const unsigned high = c >> 8, low = c & 0xFF;
    const bool inFont = high >= font_->min_byte1 && high <= font_->max_byte1 && low >= font_->min_char_or_byte2 &&
                        low <= font_->max_char_or_byte2;
    if (!inFont || (c >= 0xD800 && c <= 0xDFFF)) return {0, '?'};
    return {static_cast<unsigned char>(high), static_cast<unsigned char>(low)};
  }
  int Width(const Text& text) const {
    return x_.XTextWidth16(font_, text.data(), static_cast<int>(text.size()));
  }
  int Width(XChar2b c) const { return x_.XTextWidth16(font_, &c, 1); }
  static bool IsSpace(XChar2b c) { return c.byte1 == 0 && c.byte2 == ' '; }

  // Greedy fill: end == start lets at least one character onto each line, so a character wider
  // than kTextWidth still moves on. Short of the paragraph's end, the break moves back to the last
  // space at or before end. When no space follows start, the line breaks inside the word. Spaces
  // at the break are skipped, so the next line does not start with them.
  void Wrap(const Text& paragraph) {
    size_t start = 0;
    do {
      size_t end = start;
      int used = 0;
      while (end < paragraph.size() && (end == start || used + Width(paragraph[end]) <= kTextWidth))
        used += Width(paragraph[end++]);
      if (end < paragraph.size()) {
        size_t space = end;
        while (space > start && !IsSpace(paragraph[space])) --space;
        if (space > start) end = space;
      }
      lines_.emplace_back(paragraph.begin() + static_cast<long>(start), paragraph.begin() + static_cast<long>(end));
      start = end;
      while (start < paragraph.size() && IsSpace(paragraph[start])) ++start;
    } while (start < paragraph.size());
  }

  // Each 8-bit channel is scaled to 16 bits by 257, so 0xFF gives 0xFFFF and 0x80 gives 0x8080.
  // Black is used when the colour cannot be allocated.
  unsigned long Pixel(uint32_t rgb) {
    XColor color{};
    color.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 257);
    color.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 257);
    color.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    const int screen = DefaultScreen(display_);
    return x_.XAllocColor(display_, DefaultColormap(display_, screen), &color) ? color.pixel
                                                                                 : BlackPixel(display_, screen);
  }
  // format is the element size in bits (8 or 32), and count is the number of elements, not bytes.
  void SetProperty(const char* name, const char* type, int format, const void* data, int count) {
    x_.XChangeProperty(display_, window_, x_.XInternAtom(display_, name, False), x_.XInternAtom(display_, type, False),
                       format, PropModeReplace, static_cast<const unsigned char*>(data), count);
  }
  // The rectangle is half-open, so x == ok_.x + ok_.width is outside it.
  bool OnOk(int x, int y) const { return x >= ok_.x && x < ok_.x + ok_.width && y >= ok_.y && y < ok_.y + ok_.height; }
  void Fill(unsigned long pixel, int left, int top, int width, int height) {
    x_.XSetForeground(display_, gc_, pixel);
    x_.XFillRectangle(display_, window_, gc_, left, top, static_cast<unsigned>(width), static_cast<unsigned>(height));
  }

  // The text, and OK as the default button: a dark frame round a raised face.
  void Draw(int lineHeight) {
    x_.XSetForeground(display_, gc_, text_);
    for (size_t i = 0; i < lines_.size(); ++i)
      x_.XDrawString16(display_, window_, gc_, kMargin, kMargin + font_->ascent + static_cast<int>(i) * lineHeight,
                       lines_[i].data(), static_cast<int>(lines_[i].size()));
    const int left = ok_.x, top = ok_.y, width = ok_.width, height = ok_.height;
    x_.XDrawRectangle(display_, window_, gc_, left, top, static_cast<unsigned>(width - 1),
                      static_cast<unsigned>(height - 1));
    Fill(highlight_, left + 1, top + 1, width - 3, 1);
    Fill(highlight_, left + 1, top + 1, 1, height - 3);
    Fill(shadow_, left + 1, top + height - 2, width - 2, 1);
    Fill(shadow_, left + width - 2, top + 1, 1, height - 2);
    const Text label{{0, 'O'}, {0, 'K'}};
    x_.XSetForeground(display_, gc_, text_);
    x_.XDrawString16(display_, window_, gc_, left + (width - Width(label)) / 2,
                     top + (height + font_->ascent - font_->descent) / 2, label.data(), 2);
  }

  const Xlib& x_;
  Display* display_;
  XFontStruct* font_;
  std::vector<Text> lines_;
  Window window_ = 0;
  GC gc_ = nullptr;
  unsigned long text_ = 0, highlight_ = 0, shadow_ = 0;
  XRectangle ok_{};
};

}  // namespace

// Fonts are tried in kFonts order, and the first that loads is used. When none loads, the display
// is closed and false is returned without a window.
bool ShowPlainWindow(const std::string& title, const std::string& text, unsigned codePage, bool closeOnceShown) {
  const Xlib* x = OpenXlib();
  Display* display = x ? x->XOpenDisplay(nullptr) : nullptr;
  if (!display) return false;
  XFontStruct* font = nullptr;
  for (const char* name : kFonts)
    if (!font) font = x->XLoadQueryFont(display, name);
  const bool shown = font != nullptr;
  if (shown) {
    // The handler is swapped only around the box, so errors such as a refused input focus do not
    // end the program.
    const XErrorHandler previous = x->XSetErrorHandler(&IgnoreErrors);  // a focus refused is no failure
    PlainBox box(*x, display, font);
    box.SetText(rtl::ToUtf16(text, codePage));
    box.Run(rtl::ToUtf8(title, codePage), closeOnceShown);
    // XSync makes the server answer every request still queued before the old handler comes back,
    // so their errors still reach IgnoreErrors.
    x->XSync(display, False);
    x->XSetErrorHandler(previous);
    x->XFreeFont(display, font);
  }
  x->XCloseDisplay(display);  // and the window with it
  return shown;
}

}  // namespace win
