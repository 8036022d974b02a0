/*
 * Pens and brushes hold the settings TCanvas reads on each call. The canvas turns each call into a
 * text line and a TCanvasOperation at the same index of two lists, then passes RGB-resolved
 * colours to its device when one is set. TMemoryDevice is such a device: a row-major colour grid
 * that fills rectangles, scan-converts polygons and draws Bresenham lines through a clipped Plot
 * that applies the pen mode.
 */
#include "vcl/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "rtl/format.h"
#include "rtl/numbers.h"
#include "vcl/display.h"
#include "vcl/picture.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TPen, Property<&TPen::Color>("Color").Default(clBlack),
                    Property<&TPen::Width>("Width").Default(1),
                    Property<&TPen::Style>("Style").Default(psSolid),
                    Property<&TPen::Mode>("Mode").Default(pmCopy));
VCL_CLASS_IMPLEMENT(TBrush, Property<&TBrush::Color>("Color").Default(clWhite),
                    Property<&TBrush::Style>("Style").Default(bsSolid));
VCL_CLASS_IMPLEMENT(TCanvas);

// Headless example: height -11 gives pixels 11, a byte width of 5 and a line of 11*13/11 = 13, so
// "abc" measures 15 by 13; a height of 1 still gives each byte one pixel.
TSize TextExtentOf(const TFont& font, const AnsiString& text) {
  if (display::Active()) return display::TextExtent(LogFontOf(font), font.ScreenText(text));
  int pixels = std::abs(font.Height());
  int charWidth = pixels / 2 > 0 ? pixels / 2 : 1;
  return {static_cast<int>(text.size()) * charWidth, rtl::MulDiv(pixels, 13, 11)};
}

// Escapement and orientation stay 0 here, so a rotated font has to come through SelectLogFont.
TLogFont LogFontOf(const TFont& font) {
  TFontStyles style = font.Style();
  return {font.Height(),
          0,
          0,
          style.Contains(fsBold) ? 700 : 400,
          style.Contains(fsItalic),
          style.Contains(fsUnderline),
          style.Contains(fsStrikeOut),
          font.Charset(),
          OUT_DEFAULT_PRECIS,
          font.Name()};
}

void TPen::Construct() {
  TPersistent::Construct();
  Color = clBlack;
  Width = 1;
  Mode = pmCopy;
}

// Copies all four settings from another pen; any other source, or nil, goes to
// TPersistent::Assign.
void TPen::Assign(TPersistent* source) {
  if (source && source->Is<TPen>()) {
    auto* p = static_cast<TPen*>(source);
    Color = p->Color;
    Width = p->Width;
    Style = p->Style;
    Mode = p->Mode;
    return;
  }
  TPersistent::Assign(source);
}

void TBrush::Construct() {
  TPersistent::Construct();
  Color = clWhite;
}

void TBrush::Assign(TPersistent* source) {
  if (source && source->Is<TBrush>()) {
    Color = static_cast<TBrush*>(source)->Color;
    Style = static_cast<TBrush*>(source)->Style;
    return;
  }
  TPersistent::Assign(source);
}

void TCanvas::Construct() {
  TPersistent::Construct();
  font_ = TFont::Create();
  pen_ = TPen::Create();
  brush_ = TBrush::Create();
  operations_ = new std::vector<AnsiString>();
  drawn_ = new std::vector<TCanvasOperation>();
}

// Frees what Construct made plus any selected log font, before the base class; the device set with
// SetDevice is not deleted here.
void TCanvas::Destroy() {
  delete logFont_;
  logFont_ = nullptr;
  delete drawn_;
  drawn_ = nullptr;
  delete operations_;
  operations_ = nullptr;
  FreeAndNil(brush_);
  FreeAndNil(pen_);
  FreeAndNil(font_);
  TPersistent::Destroy();
}

// Stores a copy, replacing any earlier one, so the caller's TLogFont need not outlive the call.
void TCanvas::SelectLogFont(const TLogFont& font) {
  delete logFont_;
  logFont_ = new TLogFont(font);
}

void TCanvas::DeselectLogFont() {
  delete logFont_;
  logFont_ = nullptr;
}

TLogFont TCanvas::CurrentLogFont() const { return logFont_ ? *logFont_ : LogFontOf(*font_); }

// The kind is the text up to the first blank, so "TextOut 4,2 Next >" gives "TextOut". Pushing to
// both lists together keeps Operations()[i] and Drawn()[i] about the same call.
void TCanvas::Record(const AnsiString& operation, TCanvasOperation drawn) {
  drawn.Kind = operation.substr(0, operation.find(' '));
  operations_->push_back(operation);
  drawn_->push_back(std::move(drawn));
}

void TCanvas::RecordText(const AnsiString& operation, int x, int y, const AnsiString& text) {
  TCanvasOperation drawn{};
  drawn.Points = {{x, y}};
  drawn.Text = font_->ScreenText(text);
  drawn.Color = font_->Color();
  drawn.Background = brush_->Style == bsClear ? clNone : brush_->Color;
  drawn.Escapement = logFont_ ? logFont_->Escapement : 0;
  Record(operation, std::move(drawn));
}

void TCanvas::RecordRect(const AnsiString& operation, const TRect& rect) {
  TCanvasOperation drawn{};
  drawn.Rect = rect;
  drawn.Color = brush_->Color;
  Record(operation, std::move(drawn));
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  RecordText(rtl::Format("TextOut %d,%d %s", {x, y, font_->ScreenText(text)}), x, y, text);
  if (device_)
    device_->Text(x, y, font_->ScreenText(text), CurrentLogFont(), ColorToRGB(font_->Color()),
                  brush_->Style == bsClear ? std::nullopt : std::optional<TColor>(ColorToRGB(brush_->Color)));
  // The pen moves to the text's end as measured with Font, even while a log font is selected:
  // headless, "abc" at 10,5 in the example font leaves PenPos at 25,5.
  penPos_ = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
  RecordText(rtl::Format("TextRect %d,%d,%d,%d %d,%d %s",
                         {r.Left, r.Top, r.Right, r.Bottom, x, y, font_->ScreenText(text)}),
             x, y, text);
  // RecordText has just pushed this call's entry, so back() is it and gets the rectangle
  // afterwards.
  drawn_->back().Rect = r;
  if (device_) {
    // The brush fills the whole rectangle first, so the text itself is drawn without a background.
    if (brush_->Style != bsClear) device_->FillRect(r, ColorToRGB(brush_->Color));
    device_->Text(x, y, font_->ScreenText(text), CurrentLogFont(), ColorToRGB(font_->Color()), std::nullopt);
  }
}

void TCanvas::FillRect(const TRect& r) {
  RecordRect(rtl::Format("FillRect %d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom}), r);
  if (device_ && brush_->Style != bsClear) device_->FillRect(r, ColorToRGB(brush_->Color));
}

void TCanvas::FrameRect(const TRect& r) {
  RecordRect(rtl::Format("FrameRect %d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom}), r);
  // Outlines with the brush colour, not the pen, right and bottom exclusive: 0,0,4,3 gives corners
  // 0,0, 3,0, 3,2 and 0,2. An empty or inverted rectangle is recorded but not drawn.
  if (device_ && r.Width() > 0 && r.Height() > 0)
    device_->Polygon({{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}},
                     std::nullopt, ColorToRGB(brush_->Color), pmCopy);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  RecordRect(rtl::Format("Rectangle %d,%d,%d,%d", {left, top, right, bottom}), Rect(left, top, right, bottom));
  if (device_)
    device_->Polygon({{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}},
                     brush_->Style == bsClear ? std::nullopt : std::optional<TColor>(ColorToRGB(brush_->Color)),
                     pen_->Style == psClear ? std::nullopt : std::optional<TColor>(ColorToRGB(pen_->Color)),
                     pen_->Mode);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  AnsiString operation = "Polygon";
  for (const TPoint& p : points) operation += rtl::Format(" %d,%d", {p.X, p.Y});
  TCanvasOperation drawn{};
  drawn.Points = points;
  drawn.Color = brush_->Color;
  Record(operation, std::move(drawn));
  if (device_)
    device_->Polygon(points,
                     brush_->Style == bsClear ? std::nullopt : std::optional<TColor>(ColorToRGB(brush_->Color)),
                     pen_->Style == psClear ? std::nullopt : std::optional<TColor>(ColorToRGB(pen_->Color)),
                     pen_->Mode);
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  TCanvasOperation drawn{};
  drawn.Points = {penPos_, {x, y}};
  drawn.Color = pen_->Color;
  Record(rtl::Format("Line %d,%d,%d,%d", {penPos_.X, penPos_.Y, x, y}), std::move(drawn));
  // A clear pen still records the line and still moves the pen; only the drawing is skipped.
  if (device_ && pen_->Style != psClear) device_->Line(penPos_, {x, y}, ColorToRGB(pen_->Color), pen_->Width, pen_->Mode);
  penPos_ = {x, y};
}

// A nil or empty graphic leaves no record; Draw and StretchDraw only record and send nothing to
// the device.
void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  TCanvasOperation drawn{};
  drawn.Points = {{x, y}};
  Record(rtl::Format("Draw %d,%d %s %dx%d", {x, y, AnsiString(graphic->ClassName()), graphic->Width(),
                                             graphic->Height()}),
         std::move(drawn));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  TCanvasOperation drawn{};
  drawn.Rect = r;
  Record(rtl::Format("StretchDraw %d,%d,%d,%d %s", {r.Left, r.Top, r.Right, r.Bottom,
                                                    AnsiString(graphic->ClassName())}),
         std::move(drawn));
}

// --- TMemoryDevice ---

TMemoryDevice::TMemoryDevice(int width, int height, TColor background)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, ColorToRGB(background)) {}

TColor TMemoryDevice::Pixel(int x, int y) const {
  return x < 0 || y < 0 || x >= width_ || y >= height_ ? clNone : pixels_[static_cast<size_t>(y) * width_ + x];
}

// Modes work on the 24-bit $00BBGGRR value and the result is masked back to 24 bits: pmXor of pen
// $0000FF onto $FFFFFF leaves $FFFF00.
void TMemoryDevice::Plot(int x, int y, TColor color, TPenMode mode) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  TColor& pixel = pixels_[static_cast<size_t>(y) * width_ + x];
  uint32_t dst = static_cast<uint32_t>(pixel), pen = static_cast<uint32_t>(color);
  switch (mode) {
    case pmBlack: dst = 0; break;
    case pmWhite: dst = 0xFFFFFF; break;
    case pmNop: break;
    case pmNot: dst = ~dst; break;
    case pmNotCopy: dst = ~pen; break;
    case pmXor: dst ^= pen; break;
    case pmNotXor: dst = ~(dst ^ pen); break;
    case pmMerge: dst |= pen; break;
    case pmMask: dst &= pen; break;
    default: dst = pen; break;
  }
  pixel = MakeColor(dst & 0xFFFFFF);
}

// Clipped to the picture, right and bottom exclusive, always in copy mode.
void TMemoryDevice::FillRect(const TRect& r, TColor color) {
  for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, height_); ++y)
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, width_); ++x) Plot(x, y, color, pmCopy);
}

void TMemoryDevice::Line(TPoint from, TPoint to, TColor color, int, TPenMode mode) {
  // Bresenham's line, without its last point, as the system draws lines.
  int dx = std::abs(to.X - from.X), dy = -std::abs(to.Y - from.Y);
  int sx = from.X < to.X ? 1 : -1, sy = from.Y < to.Y ? 1 : -1, error = dx + dy;
  // Stops on reaching the end point without plotting it. Example 0,0 to 3,1: error starts at 3 - 1
  // = 2 and the pixels plotted are 0,0, 1,0 and 2,1.
  for (int x = from.X, y = from.Y; x != to.X || y != to.Y;) {
    Plot(x, y, color, mode);
    int e2 = 2 * error;
    if (e2 >= dy) error += dy, x += sx;
    if (e2 <= dx) error += dx, y += sy;
  }
}

void TMemoryDevice::Polygon(const std::vector<TPoint>& points, std::optional<TColor> fill, std::optional<TColor> pen,
                            TPenMode mode) {
  if (points.empty()) return;
  if (fill) {  // even-odd scanline fill through pixel centres
    // Rows are sampled at y + 0.5 and an edge counts only if its ends lie on opposite sides, so
    // horizontal edges never cross. Sorted crossings pair into spans filled from the rounded left
    // crossing up to, not including, the rounded right. Example: corners 0,0, 3,0, 3,2, 0,2 cross
    // at 0 and 3 on rows 0 and 1, filling x 0 to 2.
    for (int y = 0; y < height_; ++y) {
      std::vector<double> crossings;
      for (size_t i = 0; i < points.size(); ++i) {
        TPoint a = points[i], b = points[(i + 1) % points.size()];
        double cy = y + 0.5;
        if ((a.Y <= cy) == (b.Y <= cy)) continue;
        crossings.push_back(a.X + (cy - a.Y) * (b.X - a.X) / (b.Y - a.Y));
      }
      std::sort(crossings.begin(), crossings.end());
      for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        for (int x = std::max(0, static_cast<int>(crossings[i] + 0.5));
             x < std::min(width_, static_cast<int>(crossings[i + 1] + 0.5)); ++x)
          Plot(x, y, *fill, pmCopy);
    }
  }
  // The last edge joins the final point back to the first; for the corners above the outline adds
  // column 3 and row 2 to the fill.
  if (pen)
    for (size_t i = 0; i < points.size(); ++i) Line(points[i], points[(i + 1) % points.size()], *pen, 1, mode);
}

}  // namespace vcl
