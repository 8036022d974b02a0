#include "vcl/display.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "rtl/strings.h"
#include "vcl/application.h"
#include "vcl/buttons.h"
#include "vcl/com_ctrls.h"
#include "vcl/forms.h"
#include "vcl/keyboard.h"
#include "win/script.h"

// FLTK keeps its Xft fonts, and with them fontconfig's and X's caches, to the end of
// the process: not leaks for the sanitizer builds' leak checker to report.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libXft.so\nleak:libX11.so\nleak:libfltk.so\n";
}

namespace vcl::display {

namespace {

bool open = false;

AnsiString ReplaceAll(AnsiString text, const AnsiString& from, const AnsiString& to) {
  for (size_t at = text.find(from); at != AnsiString::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}
std::map<TControl*, Fl_Widget*>* widgets = nullptr;
// Controls whose widget has posted the user's input that the loop has not
// delivered yet: their widgets keep what the user did until it has.
std::map<TControl*, int>* pendingInput = nullptr;
// The form whose window last got the X input focus from the layer.
TCustomForm* focusedForm = nullptr;

Fl_Color FlColor(TColor color) {
  uint32_t rgb = static_cast<uint32_t>(ColorToRGB(color));
  return fl_rgb_color(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The TrueType face the screen shows for a face name: the metric-compatible
// Liberation faces stand in for the system's (FLTK's three families are set to
// them when the display opens).
Fl_Font FlFont(const TLogFont& font) {
  AnsiString face = rtl::LowerCase(font.FaceName);
  Fl_Font base = FL_HELVETICA;
  if (face.find("courier") != AnsiString::npos || face.find("fixedsys") != AnsiString::npos) base = FL_COURIER;
  if (face.find("times") != AnsiString::npos || face.find("roman") != AnsiString::npos) base = FL_TIMES;
  if (face.find("symbol") != AnsiString::npos) return FL_SYMBOL;
  return base + (font.Weight >= 600 ? FL_BOLD : 0) + (font.Italic ? FL_ITALIC : 0);
}

int FlSize(const TLogFont& font) { return std::max(1, std::abs(font.Height)); }

void UseFont(const TLogFont& font) { fl_font(FlFont(font), FlSize(font)); }

// Draws a canvas's calls on the window being drawn, offset to the control's place.
class ScreenDevice : public TCanvasDevice {
public:
  ScreenDevice(int x, int y) : x_(x), y_(y) {}
  void FillRect(const TRect& r, TColor color) override {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    fl_color(FlColor(color));
    fl_rectf(x_ + r.Left, y_ + r.Top, r.Width(), r.Height());
  }
  void Polygon(const std::vector<TPoint>& points, std::optional<TColor> fill, std::optional<TColor> pen,
               TPenMode mode) override {
    if (fill) {
      fl_color(FlColor(*fill));
      fl_begin_complex_polygon();
      for (const TPoint& p : points) fl_vertex(x_ + p.X, y_ + p.Y);
      fl_end_complex_polygon();
    }
    if (pen && mode != pmNop) {
      fl_color(FlColor(*pen));
      fl_begin_loop();
      for (const TPoint& p : points) fl_vertex(x_ + p.X, y_ + p.Y);
      fl_end_loop();
    }
  }
  void Line(TPoint from, TPoint to, TColor color, int width, TPenMode mode) override {
    if (mode == pmNop) return;
    fl_color(FlColor(color));
    fl_line_style(FL_SOLID, width);
    fl_line(x_ + from.X, y_ + from.Y, x_ + to.X, y_ + to.Y);
    fl_line_style(0);
  }
  void Text(int x, int y, const AnsiString& utf8, const TLogFont& font, TColor color,
            std::optional<TColor> background) override {
    UseFont(font);
    int ascent = fl_height() - fl_descent();
    double angle = font.Escapement / 10.0;
    if (background && font.Escapement == 0) {
      fl_color(FlColor(*background));
      fl_rectf(x_ + x, y_ + y, static_cast<int>(fl_width(utf8.c_str())), fl_height());
    }
    fl_color(FlColor(color));
    if (font.Escapement == 0) {
      fl_draw(utf8.c_str(), x_ + x, y_ + y + ascent);
      return;
    }
    // The cell's top left is the origin; the baseline lies ascent below it, rotated.
    double radians = angle * std::numbers::pi / 180;
    int bx = x + static_cast<int>(std::lround(ascent * std::sin(radians)));
    int by = y + static_cast<int>(std::lround(ascent * std::cos(radians)));
    fl_draw(static_cast<int>(std::lround(angle)), utf8.c_str(), x_ + bx, y_ + by);
  }

  void Image(const TRect& r, int width, int height, const std::vector<uint8_t>& rgb) override {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    std::vector<uint8_t> shown(static_cast<size_t>(r.Width()) * r.Height() * 3);
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x)
        std::copy_n(&rgb[(static_cast<size_t>(y * height / r.Height()) * width + x * width / r.Width()) * 3], 3,
                    &shown[(static_cast<size_t>(y) * r.Width() + x) * 3]);
    fl_draw_image(shown.data(), x_ + r.Left, y_ + r.Top, r.Width(), r.Height(), 3);
  }

private:
  int x_, y_;
};

TCanvas* CanvasOf(TControl* control) {
  if (auto* g = dynamic_cast<TGraphicControl*>(control)) return g->Canvas();
  if (auto* c = dynamic_cast<TCustomControl*>(control)) return c->Canvas();
  return nullptr;
}

// Paints the control through its canvas at the widget's place. Nothing a handler
// raises goes through FLTK.
void PaintControl(TControl* control, Fl_Widget* widget, bool background) {
  TCanvas* canvas = CanvasOf(control);
  // A window draws in its own coordinates, a widget in its window's.
  int x = widget->as_window() ? 0 : widget->x(), y = widget->as_window() ? 0 : widget->y();
  fl_push_clip(x, y, widget->w(), widget->h());
  if (background) {
    fl_color(FlColor(control->Color()));
    fl_rectf(x, y, widget->w(), widget->h());
  }
  if (canvas) {
    ScreenDevice device(x, y);
    canvas->ClearOperations();
    canvas->SetDevice(&device);
    try {
      if (auto* g = dynamic_cast<TGraphicControl*>(control))
        g->Repaint();
      else
        static_cast<TCustomControl*>(control)->Repaint();
    } catch (...) {
    }
    canvas->SetDevice(nullptr);
  }
  fl_pop_clip();
}

// Hands work from the widget of control to the application's loop; it is dropped
// when the control has gone meanwhile.
void Post(TControl* control, std::function<void()> message) {
  if (Application)
    Application->PostMessage([control, message = std::move(message)]() {
      if (widgets && widgets->contains(control)) message();
    });
}

// The user's input to a control's widget: until the loop delivers it, the widget
// keeps the user's state instead of taking the control's older one.
void PostInput(TControl* control, std::function<void()> message) {
  if (!Application) return;
  ++(*pendingInput)[control];
  Post(control, [control, message = std::move(message)]() {
    if (auto it = pendingInput->find(control); it != pendingInput->end() && --it->second == 0)
      pendingInput->erase(it);
    message();
  });
}

bool InputPending(TControl* control) { return pendingInput->contains(control); }

TShiftState Shift() {
  TShiftState shift;
  int state = Fl::event_state();
  if (state & FL_SHIFT) shift.Include(ssShift);
  if (state & FL_ALT) shift.Include(ssAlt);
  if (state & FL_CTRL) shift.Include(ssCtrl);
  if (state & FL_BUTTON1) shift.Include(ssLeft);
  if (state & FL_BUTTON3) shift.Include(ssRight);
  if (state & FL_BUTTON2) shift.Include(ssMiddle);
  return shift;
}

// Mouse events of a painted control, as the control's events.
int HandleMouse(TControl* control, Fl_Widget* widget, int event) {
  int x = Fl::event_x() - widget->x(), y = Fl::event_y() - widget->y();
  TShiftState shift = Shift();
  TMouseButton button = Fl::event_button() == FL_RIGHT_MOUSE ? mbRight
                        : Fl::event_button() == FL_MIDDLE_MOUSE ? mbMiddle
                                                                 : mbLeft;
  switch (event) {
    case FL_PUSH: {
      bool twice = Fl::event_clicks() > 0;
      Post(control, [control, button, shift, x, y, twice]() {
        if (control->OnMouseDown) control->OnMouseDown(control, button, shift, x, y);
        if (twice) control->DblClick();
      });
      return 1;
    }
    case FL_RELEASE:
      Post(control, [control, button, shift, x, y]() {
        if (control->OnMouseUp) control->OnMouseUp(control, button, shift, x, y);
        control->Click();
      });
      return 1;
    case FL_MOVE:
    case FL_DRAG:
      if (control->OnMouseMove) Post(control, [control, shift, x, y]() { control->OnMouseMove(control, shift, x, y); });
      return 1;
    case FL_ENTER:
    case FL_LEAVE: return 1;
  }
  return 0;
}

// A widget that leaves keyboard shortcuts to the layer: FLTK's own (a label's '&'
// letter, with or without Alt) would reach the widgets of pages stacked behind.
template <class W> class Keyless : public W {
public:
  Keyless() : W(0, 0, 1, 1) {}
  int handle(int event) override { return event == FL_SHORTCUT ? 0 : W::handle(event); }
};

// A painting control (and any other control the screen has no widget kind for):
// its Paint, then the controls inside it. A redraw of only some children repaints
// those, over what they erased; the control's own face is painted on a full redraw.
class PaintGroup : public Fl_Group {
public:
  PaintGroup(TControl* control) : Fl_Group(0, 0, 1, 1), control_(control) {
    box(FL_NO_BOX);
    end();
  }
  void draw() override {
    if (damage() & ~FL_DAMAGE_CHILD) PaintControl(control_, this, !control_->Is<TGraphicControl>());
    draw_children();
  }
  int handle(int event) override {
    if (Fl_Group::handle(event)) return 1;
    return control_->Enabled() ? HandleMouse(control_, this, event) : 0;
  }
  // What the control's paint shows besides its canvas's own drawing: a change
  // asks for a repaint.
  bool Changed(const AnsiString& state) {
    if (state == shown_) return false;
    shown_ = state;
    return true;
  }

private:
  TControl* control_;
  AnsiString shown_;
};

// A group box: the frame, its caption on the frame's top line, the controls inside.
class GroupBox : public Fl_Group {
public:
  GroupBox() : Fl_Group(0, 0, 1, 1) {
    box(FL_NO_BOX);
    // The caption is drawn on the frame below; FLTK would draw it again above the box.
    align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT);
    end();
  }
  void draw() override {
    if (damage() & ~FL_DAMAGE_CHILD) {
      fl_color(color());
      fl_rectf(x(), y(), w(), h());
      fl_font(labelfont(), labelsize());
      int line = fl_height() / 2;
      fl_draw_box(FL_ENGRAVED_FRAME, x(), y() + line, w(), h() - line, color());
      if (label() && *label()) {
        int width = 0, height = 0;
        measure_label(width, height);
        fl_color(color());
        fl_rectf(x() + 6, y(), width + 4, height);
        draw_label(x() + 8, y(), width, height, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
      }
    }
    draw_children();
  }
};

// A memo or rich edit: its lines, wrapped at the edge with WordWrap, scroll bars
// as ScrollBars asks. The buffer is a base so that it outlives the editor.
struct MemoBuffer {
  Fl_Text_Buffer textBuffer;
};
class MemoWidget : private MemoBuffer, public Keyless<Fl_Text_Editor> {
public:
  MemoWidget(TCustomMemo* memo) : memo_(memo) {
    Fl_Text_Editor::buffer(&textBuffer);
    textBuffer.add_modify_callback(&Modified, this);
  }
  // The font, the wrap and the scroll bar, set before the text, which is laid out in
  // them: a change of one lays the lines out again.
  void Lay(Fl_Font font, int size) {
    const int wrap = memo_->WordWrap ? WRAP_AT_BOUNDS : WRAP_NONE;
    const int bar = memo_->ScrollBars == ssNone ? 0 : Fl::scrollbar_size();
    if (font == textfont() && size == textsize() && wrap == wrap_ && bar == scrollbar_width()) return;
    textfont(font);
    textsize(size);
    scrollbar_width(bar);
    wrap_mode(wrap_ = wrap, 0);
  }
  void Follow(const AnsiString& utf8) {
    char* current = textBuffer.text();
    bool same = utf8 == current;
    std::free(current);
    if (same) return;
    following_ = true;
    textBuffer.text(utf8.c_str());
    following_ = false;
    insert_position(0);
    scroll(0, 0);
  }
  int handle(int event) override {
    // A read-only memo is read and scrolled, not typed into.
    if (memo_->ReadOnly && (event == FL_PASTE || (event == FL_KEYBOARD && Typing()))) return 0;
    // Page Down and Page Up scroll the view by a page, and the caret with it.
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Page_Down || Fl::event_key() == FL_Page_Up) &&
        !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META))) {
      const int page = std::max(1, mNVisibleLines - 1);
      scroll(mTopLineNum + (Fl::event_key() == FL_Page_Down ? page : -page), mHorizOffset);
    }
    return Keyless<Fl_Text_Editor>::handle(event);
  }

private:
  static bool Typing() {
    int key = Fl::event_key();
    return Fl::event_length() > 0 || key == FL_BackSpace || key == FL_Delete || key == FL_Enter;
  }
  static void Modified(int, int, int, int, const char*, void* data) {
    auto* self = static_cast<MemoWidget*>(data);
    if (self->following_) return;
    char* value = self->textBuffer.text();
    AnsiString text = ReplaceAll(rtl::FromUtf8(value, self->memo_->Font()->CodePage()), "\n", "\r\n");
    std::free(value);
    TCustomMemo* memo = self->memo_;
    PostInput(memo, [memo, text]() { memo->SetText(text); });
  }
  TCustomMemo* memo_;
  bool following_ = false;
  int wrap_ = -1;
};

// A list box: a click or Up and Down select a row, as the browser does; the
// control hears of a double-click and of the keys the browser has no use for
// (Left, Right, numeric + and -).
class ListWidget : public Keyless<Fl_Hold_Browser> {
public:
  explicit ListWidget(TCustomListBox* list) : list_(list) {}
  int handle(int event) override {
    if (event == FL_KEYBOARD) {
      if (uint16_t key = VirtualKey(Fl::event_key()); key && list_->OnKeyDown) {
        TCustomListBox* list = list_;
        TShiftState shift = Shift();
        Post(list, [list, key, shift]() mutable {
          if (list->OnKeyDown) list->OnKeyDown(list, key, shift);
        });
        return 1;
      }
      // With no row selected, Up and Down select the first, as on Windows; the
      // browser would move on from the top row.
      if ((Fl::event_key() == FL_Down || Fl::event_key() == FL_Up) && value() == 0 && size() > 0) {
        select(1);
        do_callback();
        return 1;
      }
    }
    int handled = Keyless<Fl_Hold_Browser>::handle(event);
    if (event == FL_PUSH && handled && Fl::event_clicks() > 0) {
      TCustomListBox* list = list_;
      Post(list, [list]() { list->DblClick(); });
    }
    return handled;
  }
  // A focused list with no row selected shows the focus rectangle on its first row,
  // or where that row would be, as on Windows.
  void draw() override {
    Keyless<Fl_Hold_Browser>::draw();
    if (value() != 0 || position() != 0 || Fl::focus() != this) return;
    int x = 0, y = 0, w = 0, h = 0;
    bbox(x, y, w, h);
    fl_color(FL_BLACK);
    fl_line_style(FL_DOT);
    fl_rect(x, y, w, std::min(h, list_->ItemHeight));
    fl_line_style(0);
  }

private:
  static uint16_t VirtualKey(int key) {
    switch (key) {
      case FL_Left: return VK_LEFT;
      case FL_Right: return VK_RIGHT;
      case FL_KP + '+': return VK_ADD;
      case FL_KP + '-': return VK_SUBTRACT;
    }
    return 0;
  }
  TCustomListBox* list_;
};

// A push button, with a bit button's glyph left of its caption. The one Enter
// presses (the focused button, else the form's Default one) has the heavy frame,
// wherever the focus is, as on Windows.
class ButtonWidget : public Keyless<Fl_Button> {
public:
  // The heavy frame is a black line around the button's raised face, which it
  // keeps one pixel inside, as on Windows.
  void draw() override {
    const int inset = heavy_ ? 1 : 0;
    const Fl_Color face = value() ? selection_color() : color();
    draw_box(value() ? (down_box() ? down_box() : fl_down(box())) : box(), x() + inset, y() + inset, w() - 2 * inset,
             h() - 2 * inset, face);
    if (glyph_.empty())
      draw_label();
    else
      DrawGlyphAndLabel();
    if (Fl::focus() == this) draw_focus();
    if (!heavy_) return;
    fl_color(FL_BLACK);
    fl_rect(x(), y(), w(), h());
  }
  void SetHeavy(bool heavy) {
    if (heavy == heavy_) return;
    heavy_ = heavy;
    redraw();
  }
  // The glyph's pixels (rows of RGB), its states side by side: the first shows
  // while the button is enabled, the second while it is disabled.
  void SetGlyph(const std::vector<uint8_t>& rgb, int width, int height, int states) {
    if (rgb == glyph_ && width == glyphWidth_ && height == glyphHeight_ && states == states_) return;
    glyph_ = rgb;
    glyphWidth_ = width;
    glyphHeight_ = height;
    states_ = std::max(1, states);
    redraw();
  }

private:
  void DrawGlyphAndLabel() {
    const int stateWidth = glyphWidth_ / states_, state = active_r() || states_ < 2 ? 0 : 1;
    constexpr int kSpacing = 4;
    int labelWidth = 0, labelHeight = 0;
    measure_label(labelWidth, labelHeight);
    const int left = x() + (w() - stateWidth - kSpacing - labelWidth) / 2, top = y() + (h() - glyphHeight_) / 2;
    // The bottom-left pixel's colour is transparent, as in the class library.
    auto pixel = [&](int column, int row) { return &glyph_[(static_cast<size_t>(row) * glyphWidth_ + column) * 3]; };
    const uint8_t* transparent = pixel(state * stateWidth, glyphHeight_ - 1);
    for (int row = 0; row < glyphHeight_; ++row)
      for (int column = 0; column < stateWidth; ++column) {
        const uint8_t* p = pixel(state * stateWidth + column, row);
        if (std::equal(p, p + 3, transparent)) continue;
        fl_color(p[0], p[1], p[2]);
        fl_point(left + column, top + row);
      }
    draw_label(left + stateWidth + kSpacing, y(), labelWidth, h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  }
  bool heavy_ = false;
  std::vector<uint8_t> glyph_;
  int glyphWidth_ = 0, glyphHeight_ = 0, states_ = 1;
};

constexpr long kMotifFunctions = 1, kMotifDecorations = 2;
constexpr long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
constexpr long kDecorBorder = 2, kDecorResize = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32,
               kDecorMaximize = 64;

// A top-level form: its window is the form's client area.
class FormWindow : public Fl_Double_Window {
public:
  FormWindow(TCustomForm* form) : Fl_Double_Window(0, 0, 1, 1), form_(form) {
    end();
    // The close box: the form's own Close.
    callback([](Fl_Widget*, void* data) {
      auto* form = static_cast<TCustomForm*>(data);
      Post(form, [form]() { form->Close(); });
    }, form);
  }
  TCustomForm* Form() const { return form_; }
  void draw() override {
    if (damage() & ~FL_DAMAGE_CHILD) PaintControl(form_, this, true);
    draw_children();
  }
  // The window where the form stands, titled with its caption in its font's charset.
  void Follow() {
    SetTitle(form_->Font()->ScreenText(form_->Caption()));
    int frameX = 0, frameY = 0;
    Frame(frameX, frameY);
    int cx = form_->Left() + frameX, cy = form_->Top() + frameY;
    int cw = std::max(1, form_->ClientWidth()), ch = std::max(1, form_->ClientHeight());
    if (x() != cx || y() != cy || w() != cw || h() != ch) {
      following_ = true;
      resize(cx, cy, cw, ch);
      following_ = false;
    }
    const TCursor shown = Screen && Screen->Cursor() != crDefault ? Screen->Cursor() : form_->Cursor();
    cursor(shown == crHourGlass ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
  }
  // The title bar's text; WM_NAME as X encodes it (FLTK writes UTF-8 bytes there as
  // if they were Latin-1), _NET_WM_NAME in UTF-8.
  void SetTitle(const AnsiString& utf8) {
    if (!label() || utf8 != label()) copy_label(utf8.c_str());
    if (!shown() || (titled_ == utf8 && fl_xid(this) == titledWindow_)) return;
    Xutf8SetWMProperties(fl_display, fl_xid(this), utf8.c_str(), utf8.c_str(), nullptr, 0, nullptr, nullptr, nullptr);
    titled_ = utf8;
    titledWindow_ = fl_xid(this);
  }
  // An X event of this window, seen before FLTK handles it. FLTK asks the server
  // where the window is when it handles a map or a configure event, and while a
  // window manager animates a minimise or a restore the answer is wherever the
  // animation has the frame (near the screen's bottom edge): the event says better.
  void Note(const XEvent& event) {
    if (event.type == ReparentNotify)
      framedWindow_ = event.xreparent.parent == RootWindow(fl_display, fl_screen) ? 0 : event.xreparent.window;
    configured_ = event.type == ConfigureNotify;
    if (!configured_) return;
    // A synthetic event is the manager's word, in root coordinates; a real one is
    // relative to the parent, which is the root unless a manager framed the window.
    placed_ = event.xconfigure.send_event || framedWindow_ != event.xconfigure.window;
    placedX_ = event.xconfigure.x;
    placedY_ = event.xconfigure.y;
  }
  // A move or resize by the window manager (ConfigureNotify): the form stays where
  // the user put it.
  void resize(int x, int y, int w, int h) override {
    Fl_Double_Window::resize(x, y, w, h);
    if (following_ || !shown() || !configured_) return;
    configured_ = false;
    int frameX = 0, frameY = 0;
    Frame(frameX, frameY);
    TCustomForm* form = form_;
    int left = placed_ ? placedX_ - frameX : form->Left(), top = placed_ ? placedY_ - frameY : form->Top();
    int width = w + form->Width() - form->ClientWidth(), height = h + form->Height() - form->ClientHeight();
    Post(form, [form, left, top, width, height]() { form->SetBounds(left, top, width, height); });
  }
  // The frame's buttons and functions as the border style and icons ask
  // (_MOTIF_WM_HINTS, read by the window manager).
  void TellFrame() {
    long functions = kFuncMove, decorations = 0;
    TBorderStyleKind kind = Kind();
    if (kind != kNone) decorations = kDecorBorder | kDecorTitle;
    if (kind == kSizeable) functions |= kFuncResize, decorations |= kDecorResize;
    if (kind != kNone && form_->BorderIcons.Contains(biSystemMenu)) {
      functions |= kFuncClose;
      decorations |= kDecorMenu;
      if (kind != kDialog && form_->BorderIcons.Contains(biMinimize))
        functions |= kFuncMinimize, decorations |= kDecorMinimize;
      // Only a form that can be resized can be maximised: the others' size hints
      // keep them at their size.
      if (kind == kSizeable && form_->BorderIcons.Contains(biMaximize))
        functions |= kFuncMaximize, decorations |= kDecorMaximize;
    }
    long hints[5] = {kMotifFunctions | kMotifDecorations, functions, decorations, 0, 0};
    Atom atom = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(fl_display, fl_xid(this), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
  }
  // Draws the whole window into a picture of its own and reads its pixels.
  bool Read(std::vector<uint8_t>& rgb) {
    make_current();
    Fl_Offscreen picture = fl_create_offscreen(w(), h());
    fl_begin_offscreen(picture);
    damage(FL_DAMAGE_ALL);
    for (int i = 0; i < children(); ++i) child(i)->damage(FL_DAMAGE_ALL);
    draw();
    uchar* pixels = fl_read_image(nullptr, 0, 0, w(), h());
    fl_end_offscreen();
    fl_delete_offscreen(picture);
    clear_damage();
    redraw();
    if (!pixels) return false;
    rgb.assign(pixels, pixels + static_cast<size_t>(w()) * h() * 3);
    delete[] pixels;
    return true;
  }

private:
  enum TBorderStyleKind { kNone, kFixed, kDialog, kSizeable };
  TBorderStyleKind Kind() const {
    switch (form_->BorderStyle()) {
      case bsNone: return kNone;
      case bsDialog: return kDialog;
      case bsSizeable:
      case bsSizeToolWin: return kSizeable;
      default: return kFixed;
    }
  }
  // Where the client area lies inside the form's outer rectangle.
  void Frame(int& frameX, int& frameY) const {
    frameX = (form_->Width() - form_->ClientWidth()) / 2;
    frameY = form_->Height() - form_->ClientHeight() - frameX;
  }
  TCustomForm* form_;
  bool following_ = false;
  bool configured_ = false;        // the event FLTK handles is a ConfigureNotify
  bool placed_ = false;            // which says where the window is:
  int placedX_ = 0, placedY_ = 0;  // there, on the screen
  Window framedWindow_ = 0;        // the X window a manager put in its frame
  AnsiString titled_;       // the title last written to the window
  Window titledWindow_ = 0;  // the X window it was written to (a new one on each showing)
};

// An edit line takes only the letters its text can hold: those of the machine's ANSI
// code page that its font shows as the same letters, so that what it shows is what a
// folder made from it is called. Another letter is refused: nothing is inserted and
// the caret stays.
class EditWidget : public Keyless<Fl_Input> {
public:
  explicit EditWidget(TCustomEdit* edit) : edit_(edit) {}
  int handle(int event) override {
    if ((event == FL_KEYBOARD || event == FL_PASTE) && Fl::event_length() > 0 && !Holds(Fl::event_text())) return 1;
    return Keyless<Fl_Input>::handle(event);
  }

private:
  bool Holds(const std::string& utf8) const {
    const unsigned machine = rtl::GetACP();
    const AnsiString ansi = rtl::FromUtf8(utf8, machine);
    return rtl::ToUtf8(ansi, machine) == utf8 && rtl::ToUtf8(ansi, edit_->Font()->CodePage()) == utf8;
  }
  TCustomEdit* edit_;
};

Fl_Widget* MakeWidget(TControl* control) {
  Fl_Widget* widget = nullptr;
  if (auto* form = dynamic_cast<TCustomForm*>(control); form && !form->Parent()) {
    widget = new FormWindow(form);
  } else if (auto* check = dynamic_cast<TCheckBox*>(control)) {
    auto* w = new Keyless<Fl_Check_Button>();
    w->callback([](Fl_Widget* w, void* data) {
      auto* box = static_cast<TCheckBox*>(data);
      bool checked = static_cast<Fl_Check_Button*>(w)->value() != 0;
      PostInput(box, [box, checked]() { box->SetChecked(checked); });
    }, check);
    widget = w;
  } else if (auto* button = dynamic_cast<TButton*>(control)) {
    auto* w = new ButtonWidget();
    w->callback([](Fl_Widget*, void* data) {
      auto* b = static_cast<TButton*>(data);
      Post(b, [b]() { b->Press(); });
    }, button);
    widget = w;
  } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
    auto* w = new Keyless<Fl_Input_Choice>();
    w->callback([](Fl_Widget* w, void* data) {
      auto* c = static_cast<TCustomComboBox*>(data);
      AnsiString text = rtl::FromUtf8(static_cast<Fl_Input_Choice*>(w)->value(), c->Font()->CodePage());
      PostInput(c, [c, text]() { c->SetText(text); });
    }, combo);
    w->when(FL_WHEN_CHANGED);
    widget = w;
  } else if (auto* memo = dynamic_cast<TCustomMemo*>(control)) {
    widget = new MemoWidget(memo);
  } else if (auto* edit = dynamic_cast<TCustomEdit*>(control)) {
    auto* w = new EditWidget(edit);
    w->callback([](Fl_Widget* w, void* data) {
      auto* e = static_cast<TCustomEdit*>(data);
      AnsiString text = rtl::FromUtf8(static_cast<Fl_Input*>(w)->value(), e->Font()->CodePage());
      PostInput(e, [e, text]() { e->SetText(text); });
    }, edit);
    w->when(FL_WHEN_CHANGED);
    widget = w;
  } else if (auto* list = dynamic_cast<TCustomListBox*>(control)) {
    auto* w = new ListWidget(list);
    w->callback([](Fl_Widget* w, void* data) {
      auto* l = static_cast<TCustomListBox*>(data);
      int index = static_cast<Fl_Hold_Browser*>(w)->value() - 1;
      PostInput(l, [l, index]() {
        l->SetItemIndex(index);
        l->Click();
      });
    }, list);
    widget = w;
  } else if (control->Is<TCustomListView>()) {
    widget = new Keyless<Fl_Hold_Browser>();
  } else if (control->Is<TProgressBar>()) {
    widget = new Fl_Progress(0, 0, 1, 1);
  } else if (control->Is<TCustomGroupBox>()) {
    widget = new GroupBox();
  } else {
    widget = new PaintGroup(control);
  }
  return widget;
}

// The control's place in its form's window.
void WindowOrigin(TControl* control, int& x, int& y) {
  x = y = 0;
  for (TControl* c = control; c && c->Parent(); c = c->Parent()) {
    x += c->Left();
    y += c->Top();
  }
}

void SetLabel(Fl_Widget* widget, const AnsiString& utf8) {
  if (widget->label() && utf8 == widget->label()) return;
  widget->copy_label(utf8.c_str());
  widget->redraw();
}

void SyncItems(Fl_Browser* browser, TStrings* items, TControl* control, int selected) {
  TLogFont font = LogFontOf(*control->Font());
  browser->textfont(FlFont(font));
  browser->textsize(FlSize(font));
  bool same = browser->size() == items->Count();
  for (int i = 0; same && i < items->Count(); ++i)
    same = control->Font()->ScreenText(items->Get(i)) == browser->text(i + 1);
  if (!same) {
    browser->clear();
    for (int i = 0; i < items->Count(); ++i) browser->add(control->Font()->ScreenText(items->Get(i)).c_str());
  }
  if (browser->value() != selected + 1) browser->value(selected + 1);
}

// What a painted control shows that its canvas does not say by Invalidate.
AnsiString PaintState(TControl* control) {
  TLogFont font = LogFontOf(*control->Font());
  return control->Caption() + '\0' + std::to_string(control->Enabled()) + std::to_string(control->Color()) +
         font.FaceName + std::to_string(font.Height) + std::to_string(control->Font()->Color());
}

// Brings the widget of control (made when missing) and those of the controls
// inside it up to date.
void SyncControl(TControl* control, Fl_Group* container) {
  Fl_Widget*& widget = (*widgets)[control];
  if (!widget) {
    widget = MakeWidget(control);
    if (container) container->add(widget);
  }
  TFont* font = control->Font();
  TLogFont logFont = LogFontOf(*font);
  widget->labelfont(FlFont(logFont));
  widget->labelsize(FlSize(logFont));
  widget->labelcolor(FlColor(font->Color()));
  int x = 0, y = 0;
  WindowOrigin(control, x, y);
  if (auto* window = dynamic_cast<FormWindow*>(widget)) {
    window->Follow();
  } else if (widget->x() != x || widget->y() != y || widget->w() != control->Width() ||
             widget->h() != control->Height()) {
    widget->resize(x, y, std::max(0, control->Width()), std::max(0, control->Height()));
    if (widget->parent()) widget->parent()->redraw();
  }
  if (!dynamic_cast<FormWindow*>(widget)) {
    if (control->Visible() && !widget->visible()) widget->show();
    if (!control->Visible() && widget->visible()) widget->hide();
  }
  if (control->Enabled() != (widget->active() != 0)) control->Enabled() ? widget->activate() : widget->deactivate();
  bool pending = InputPending(control);

  if (auto* painted = dynamic_cast<PaintGroup*>(widget)) {
    if (painted->Changed(PaintState(control))) Invalidate(control);
  } else if (auto* check = dynamic_cast<TCheckBox*>(control)) {
    SetLabel(widget, font->ScreenText(check->Caption()));
    if (!pending) static_cast<Fl_Check_Button*>(widget)->value(check->Checked());
  } else if (auto* button = dynamic_cast<TButton*>(control)) {
    SetLabel(widget, font->ScreenText(button->Caption()));
    widget->color(FlColor(button->Color()));
    auto* w = static_cast<ButtonWidget*>(widget);
    TCustomForm* form = GetParentForm(button);
    w->SetHeavy(form && EnterButton(form) == button);
    std::vector<uint8_t> glyph;
    if (auto* bit = dynamic_cast<TBitBtn*>(button); bit && bit->Glyph()->Pixels(glyph))
      w->SetGlyph(glyph, bit->Glyph()->Width(), bit->Glyph()->Height(), bit->NumGlyphs);
  } else if (auto* combo = dynamic_cast<TCustomComboBox*>(control)) {
    auto* w = static_cast<Fl_Input_Choice*>(widget);
    AnsiString text = font->ScreenText(combo->Text());
    if (!pending && text != w->value()) w->value(text.c_str());
    if (w->menubutton()->size() - 1 != combo->Items()->Count()) {
      w->clear();
      for (int i = 0; i < combo->Items()->Count(); ++i) w->add(font->ScreenText(combo->Items()->Get(i)).c_str());
    }
  } else if (auto* memo = dynamic_cast<TCustomMemo*>(control)) {
    auto* w = static_cast<MemoWidget*>(widget);
    w->Lay(FlFont(logFont), FlSize(logFont));
    if (!pending) w->Follow(font->ScreenText(ReplaceAll(memo->Text(), "\r\n", "\n")));
    w->color(FlColor(memo->Color()));
  } else if (auto* edit = dynamic_cast<TCustomEdit*>(control)) {
    auto* w = static_cast<Fl_Input*>(widget);
    AnsiString text = font->ScreenText(edit->Text());
    if (!pending && text != w->value()) {
      w->value(text.c_str());
      w->position(0);  // the start of the text in view, as an edit shows it
    }
    w->readonly(edit->ReadOnly);
    w->textfont(FlFont(logFont));
    w->textsize(FlSize(logFont));
    w->color(FlColor(edit->Color()));
  } else if (auto* list = dynamic_cast<TCustomListBox*>(control)) {
    if (!pending) SyncItems(static_cast<Fl_Browser*>(widget), list->Items(), list, list->ItemIndex());
  } else if (auto* view = dynamic_cast<TCustomListView*>(control)) {
    auto* w = static_cast<Fl_Browser*>(widget);
    AnsiString header;
    for (int i = 0; i < view->Columns()->Count(); ++i)
      header += (i ? "\t" : "") + font->ScreenText(view->Columns()->Items(i)->Caption);
    if (w->size() == 0 || header != w->text(1)) {
      w->clear();
      w->add(("@b" + header).c_str());
    }
  } else if (auto* progress = dynamic_cast<TProgressBar*>(control)) {
    auto* w = static_cast<Fl_Progress*>(widget);
    w->minimum(static_cast<float>(progress->Min()));
    w->maximum(static_cast<float>(progress->Max()));
    if (w->value() != static_cast<float>(progress->Position())) w->value(static_cast<float>(progress->Position()));
    w->selection_color(FL_DARK_BLUE);
  } else if (auto* radio = dynamic_cast<TCustomRadioGroup*>(control)) {
    auto* group = static_cast<Fl_Group*>(widget);
    group->color(FlColor(radio->Color()));
    SetLabel(group, font->ScreenText(radio->Caption()));
    // One round button per item, laid out in one column below the caption.
    while (group->children() > radio->Items()->Count()) {
      Fl_Widget* extra = group->child(group->children() - 1);
      group->remove(extra);
      Fl::delete_widget(extra);
    }
    int rowHeight = std::max(1, (radio->Height() - 20) / std::max(1, radio->Items()->Count()));
    for (int i = 0; i < radio->Items()->Count(); ++i) {
      if (i >= group->children()) {
        auto* b = new Keyless<Fl_Round_Button>();
        b->type(FL_RADIO_BUTTON);
        b->callback([](Fl_Widget* w, void* data) {
          auto* r = static_cast<TCustomRadioGroup*>(data);
          int index = w->parent()->find(w);
          PostInput(r, [r, index]() { r->SetItemIndex(index); });
        }, radio);
        group->add(b);
      }
      auto* b = static_cast<Fl_Round_Button*>(group->child(i));
      SetLabel(b, font->ScreenText(radio->Items()->Get(i)));
      b->resize(x + 8, y + 16 + i * rowHeight, radio->Width() - 16, rowHeight);
      if (!pending) b->value(i == radio->ItemIndex());
    }
  } else if (auto* box = dynamic_cast<TCustomGroupBox*>(control)) {
    widget->color(FlColor(box->Color()));
    SetLabel(widget, font->ScreenText(box->Caption()));
  }

  if (auto* parent = dynamic_cast<TWinControl*>(control); parent && !control->Is<TCustomRadioGroup>()) {
    auto* group = dynamic_cast<Fl_Group*>(widget);
    for (int i = 0; i < parent->ControlCount(); ++i) {
      SyncControl(parent->Controls(i), group);
      // Siblings stack in the parent's order: a control brought to front draws last.
      Fl_Widget* child = (*widgets)[parent->Controls(i)];
      if (group && child->parent() == group && group->find(child) != i) group->insert(*child, i);
    }
  }
}

// The control whose widget is, or nil.
TControl* ControlOf(const Fl_Widget* widget) {
  for (const auto& [control, w] : *widgets)
    if (w == widget) return control;
  return nullptr;
}

// Every X event, before FLTK handles it: a form window's own configure and reparent
// events are noted.
int NoteEvent(void* event, void*) {
  const XEvent& x = *static_cast<XEvent*>(event);
  const Window window = x.type == ConfigureNotify ? x.xconfigure.window
                        : x.type == ReparentNotify ? x.xreparent.window
                                                   : x.xany.window;
  if (auto* form = dynamic_cast<FormWindow*>(fl_find(window))) form->Note(x);
  return 0;
}

// The keyboard focus as the form sets it (its ActiveControl, else the first tab
// stop) on the screen, and the X input focus on the active form's window.
void SyncFocus() {
  TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
  auto it = form ? widgets->find(form) : widgets->end();
  if (it == widgets->end()) return;
  auto* window = dynamic_cast<FormWindow*>(it->second);
  if (!window || !window->shown()) return;
  if (focusedForm != form) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(fl_display, fl_xid(window), &attributes) && attributes.map_state == IsViewable) {
      XSetInputFocus(fl_display, fl_xid(window), RevertToParent, CurrentTime);
      focusedForm = form;
    }
  }
  TWinControl* focused = FocusedControl(form);
  auto target = focused ? widgets->find(focused) : widgets->end();
  if (target != widgets->end() && Fl::focus() != target->second && target->second->visible_r())
    target->second->take_focus();
}

// The focus moved by a key (Tab, a label's Alt+letter): an edit it reaches has its
// whole text selected, as on Windows; a click places the caret where it falls.
void SyncFocusByKey(TCustomForm* form, TWinControl* control) {
  form->SetActiveControl(control);
  SyncFocus();
  if (auto* edit = dynamic_cast<EditWidget*>(Fl::focus())) edit->position(edit->size(), 0);
}

// Keys as Windows has them on a form: Tab and Shift+Tab walk the tab stops, Enter
// presses the focused or the Default button, Escape the Cancel button, Alt+letter
// the control that letter marks. True when the key was the layer's.
bool FormKey(TCustomForm* form) {
  int key = Fl::event_key(), state = Fl::event_state();
  if ((key == FL_Tab || key == 0xfe20 /* ISO_Left_Tab */) && !(state & (FL_CTRL | FL_ALT))) {
    if (TWinControl* next = NextTabStop(form, FocusedControl(form), !(state & FL_SHIFT))) SyncFocusByKey(form, next);
    return true;
  }
  if (key == FL_Enter || key == FL_KP_Enter) {
    if (FocusedControl(form) && FocusedControl(form)->Is<TCustomMemo>()) return false;
    TButton* button = EnterButton(form);
    if (button) Post(button, [button]() { button->Press(); });
    return button != nullptr;
  }
  if (key == FL_Escape) {
    if (TButton* button = EscapeButton(form)) Post(button, [button]() { button->Press(); });
    return true;
  }
  if ((state & FL_ALT) && key < 0x80 && std::isalnum(key)) {
    TControl* target = AcceleratorTarget(form, static_cast<char>(key));
    if (auto* label = dynamic_cast<TCustomLabel*>(target)) {
      SyncFocusByKey(form, label->FocusControl());
    } else if (target) {
      if (target->Is<TCheckBox>()) form->SetActiveControl(static_cast<TWinControl*>(target));
      Post(target, [target]() { target->Press(); });
    }
    return true;
  }
  return false;
}

// Every event of the screen: the layer's keys first; the focus a click or key
// gave a widget becomes its form's ActiveControl.
int DispatchEvent(int event, Fl_Window* window) {
  // While a modal form is up the keys are its own.
  auto* formWindow = dynamic_cast<FormWindow*>(Fl::modal() ? Fl::modal() : window);
  if (event == FL_KEYBOARD && formWindow && FormKey(formWindow->Form())) return 1;
  int handled = Fl::handle_(event, window);
  if (formWindow && (event == FL_PUSH || event == FL_KEYBOARD)) {
    auto* focused = dynamic_cast<TWinControl*>(ControlOf(Fl::focus()));
    TCustomForm* form = focused ? GetParentForm(focused) : nullptr;
    if (form && form->ActiveControl() != focused && Reachable(focused)) form->SetActiveControl(focused);
  }
  return handled;
}

}  // namespace

bool Open() {
  if (open || win::Headless()) return open;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  fl_open_display(x);
  Fl::visual(FL_DOUBLE | FL_RGB);
  // FLTK's sans, mono and serif families in their four styles (' ' plain, 'B'
  // bold, 'I' italic, 'P' both) are the Liberation faces.
  static const char* const kFaces[] = {
      " Liberation Sans",  "BLiberation Sans",  "ILiberation Sans",  "PLiberation Sans",
      " Liberation Mono",  "BLiberation Mono",  "ILiberation Mono",  "PLiberation Mono",
      " Liberation Serif", "BLiberation Serif", "ILiberation Serif", "PLiberation Serif"};
  for (Fl_Font font = FL_HELVETICA; font <= FL_TIMES_BOLD_ITALIC; ++font) Fl::set_font(font, kFaces[font]);
  Fl::event_dispatch(&DispatchEvent);
  Fl::add_system_handler(&NoteEvent, nullptr);
  widgets = new std::map<TControl*, Fl_Widget*>();
  pendingInput = new std::map<TControl*, int>();
  open = true;
  return true;
}

void Close() {
  if (!open) return;
  for (auto& [control, widget] : *widgets)
    if (dynamic_cast<FormWindow*>(widget)) {
      widget->hide();
      delete widget;
    }
  delete widgets;
  widgets = nullptr;
  delete pendingInput;
  pendingInput = nullptr;
  focusedForm = nullptr;
  Fl::event_dispatch(nullptr);
  Fl::remove_system_handler(&NoteEvent);
  Fl::check();
  open = false;
}

bool Active() { return open; }

void FormShown(TCustomForm* form) {
  if (!open || form->Parent()) return;
  SyncControl(form, nullptr);
  auto* window = static_cast<FormWindow*>((*widgets)[form]);
  if (!window->shown()) window->border(form->BorderStyle() != bsNone);
  // A modal form takes the input from the other windows while it is up, and so does
  // a form shown while a modal one is disabled (the owner of a dialog).
  bool ownerDisabled = false;
  for (int i = 0; Screen && i < Screen->FormCount(); ++i) {
    TCustomForm* other = Screen->Forms(i);
    ownerDisabled = ownerDisabled || (other != form && other->Modal() && other->Visible() && !other->Enabled());
  }
  if (form->Modal() || ownerDisabled)
    window->set_modal();
  else
    window->clear_modal_states();
  window->show();
  window->TellFrame();
  window->Follow();
}

void FormHidden(TCustomForm* form) {
  if (!open) return;
  auto it = widgets->find(form);
  if (it != widgets->end() && dynamic_cast<FormWindow*>(it->second)) it->second->hide();
  if (focusedForm == form) focusedForm = nullptr;
  Fl::check();
}

void ControlDestroyed(TControl* control) {
  if (!open) return;
  pendingInput->erase(control);
  if (focusedForm == control) focusedForm = nullptr;
  auto it = widgets->find(control);
  if (it == widgets->end()) return;
  Fl_Widget* widget = it->second;
  widgets->erase(it);
  if (Fl_Group* parent = widget->parent()) {
    parent->remove(widget);
    parent->redraw();
  }
  // The widgets of the controls inside it go with it.
  for (auto i = widgets->begin(); i != widgets->end();)
    i = widget->contains(i->second) ? widgets->erase(i) : std::next(i);
  widget->hide();
  Fl::delete_widget(widget);
}

void Invalidate(TControl* control) {
  if (!open) return;
  auto it = widgets->find(control);
  if (it == widgets->end()) return;
  // A painting control without a window of its own shows what lies behind it.
  Fl_Widget* widget = control->Is<TGraphicControl>() && it->second->parent() ? it->second->parent() : it->second;
  widget->redraw();
}

void Sync() {
  if (!open || !Screen) return;
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* form = Screen->Forms(i);
    if (!form->Parent() && form->Visible()) SyncControl(form, nullptr);
  }
  SyncFocus();
}

void Wait(double seconds) {
  if (!open) return;
  Sync();
  if (seconds <= 0)
    Fl::check();
  else
    Fl::wait(seconds);
}

bool Capture(TCustomForm* form, int& width, int& height, std::vector<uint8_t>& rgb) {
  if (!open) return false;
  Sync();
  auto it = widgets->find(form);
  if (it == widgets->end()) return false;
  auto* window = dynamic_cast<FormWindow*>(it->second);
  if (!window || !window->shown()) return false;
  width = window->w();
  height = window->h();
  return window->Read(rgb);
}

TSize TextExtent(const TLogFont& font, const AnsiString& utf8) {
  UseFont(font);
  return {static_cast<int>(std::lround(fl_width(utf8.c_str()))), fl_height()};
}

void CursorChanged() {
  if (!open) return;
  Sync();
  XFlush(fl_display);
}

TSize ScreenSize() { return {Fl::w(), Fl::h()}; }

}  // namespace vcl::display
