// Pens, brushes and the canvas controls and bitmaps paint on. A canvas records
// what it was asked to do (for tests) and draws it on its device, if it has one:
// the screen while the display paints a control, or a memory picture. Text is
// measured with the display's fonts, and headless with fixed metrics derived from
// the font's height.
#pragma once
#include <optional>
#include <vector>

#include "vcl/graphics.h"

namespace vcl {

struct TPoint {
  int X, Y;
};

struct TRect {
  int Left, Top, Right, Bottom;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }
constexpr TRect Bounds(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

struct TSize {
  int cx, cy;
  friend bool operator==(const TSize&, const TSize&) = default;
};

// A font's logical description as the system creates fonts from it. Escapement and
// Orientation are in tenths of a degree counter-clockwise; OutPrecision 7 asks for
// TrueType fonts only.
struct TLogFont {
  int Height;
  int Escapement;
  int Orientation;
  int Weight;  // 400 normal, 700 bold
  bool Italic, Underline, StrikeOut;
  int Charset;
  int OutPrecision;
  AnsiString FaceName;
};
constexpr int OUT_DEFAULT_PRECIS = 0, OUT_TT_ONLY_PRECIS = 7;
TLogFont LogFontOf(const TFont& font);  // unrotated, default precision

// The text's size in the font: as the display draws it, or headless each byte half
// the font's pixel height wide (at least one pixel) and a line 13/11 of the pixel
// height high (13 for the 8-point default).
TSize TextExtentOf(const TFont& font, const AnsiString& text);

VCL_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
VCL_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
         pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
VCL_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
         bsDiagCross)

class TPen : public TPersistent {
  VCL_CLASS(TPen, TPersistent)
public:
  void Construct() override;  // black, solid, copy mode, 1 pixel
  void Assign(TPersistent* source) override;
  TColor Color;
  int Width;
  TPenStyle Style;
  TPenMode Mode;
};

class TBrush : public TPersistent {
  VCL_CLASS(TBrush, TPersistent)
public:
  void Construct() override;  // white, solid
  void Assign(TPersistent* source) override;
  TColor Color;
  TBrushStyle Style;
};

class TGraphic;

// Where a canvas draws: the screen or a memory picture. Colours come resolved to
// RGB ($00BBGGRR); coordinates are the canvas's own; nothing means not drawn.
class TCanvasDevice {
public:
  virtual ~TCanvasDevice() = default;
  virtual void FillRect(const TRect& rect, TColor color) = 0;
  // Filled with fill (when set), outlined with pen in its mode (when set).
  virtual void Polygon(const std::vector<TPoint>& points, std::optional<TColor> fill, std::optional<TColor> pen,
                       TPenMode mode) = 0;
  virtual void Line(TPoint from, TPoint to, TColor color, int width, TPenMode mode) = 0;
  // The text's cell starts at x, y (its top left, before the font's rotation).
  virtual void Text(int x, int y, const AnsiString& utf8, const TLogFont& font, TColor color,
                    std::optional<TColor> background) = 0;
};

// A picture in memory that a canvas draws into, for tests: solid fills, polygons
// and lines in their pen modes; text is not rendered.
class TMemoryDevice : public TCanvasDevice {
public:
  TMemoryDevice(int width, int height, TColor background);
  int Width() const { return width_; }
  int Height() const { return height_; }
  TColor Pixel(int x, int y) const;  // clNone outside
  void FillRect(const TRect& rect, TColor color) override;
  void Polygon(const std::vector<TPoint>& points, std::optional<TColor> fill, std::optional<TColor> pen,
               TPenMode mode) override;
  void Line(TPoint from, TPoint to, TColor color, int width, TPenMode mode) override;
  void Text(int, int, const AnsiString&, const TLogFont&, TColor, std::optional<TColor>) override {}

private:
  void Plot(int x, int y, TColor color, TPenMode mode);
  int width_, height_;
  std::vector<TColor> pixels_;
};

// One recorded drawing call, for tests to check what was painted where and how.
struct TCanvasOperation {
  AnsiString Kind;              // "TextOut", "FillRect", "Polygon", ... as in Operations()
  TRect Rect;                   // the rectangle of rectangle calls
  std::vector<TPoint> Points;   // a text's origin, a line's ends, a polygon's corners
  AnsiString Text;              // a text call's text as the screen shows it
  TColor Color;                 // fills: the brush colour; text: the font colour
  TColor Background;            // text: the brush colour behind it, clNone with a clear brush
  int Escapement;               // text: angle in tenths of a degree
};

class TCanvas : public TPersistent {
  VCL_CLASS(TCanvas, TPersistent)
public:
  void Construct() override;
  void Destroy() override;

  TFont* Font() const { return font_; }
  TPen* Pen() const { return pen_; }
  TBrush* Brush() const { return brush_; }
  TPoint PenPos() const { return penPos_; }

  TSize TextExtent(const AnsiString& text) const { return TextExtentOf(*font_, text); }
  int TextWidth(const AnsiString& text) const { return TextExtent(text).cx; }
  int TextHeight(const AnsiString& text) const { return TextExtent(text).cy; }

  void TextOut(int x, int y, const AnsiString& text);
  void TextRect(const TRect& rect, int x, int y, const AnsiString& text);
  void FillRect(const TRect& rect);
  void FrameRect(const TRect& rect);
  void Rectangle(int left, int top, int right, int bottom);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Draw(int x, int y, TGraphic* graphic);
  void StretchDraw(const TRect& rect, TGraphic* graphic);
  // Fills the polygon with the brush and outlines it with the pen.
  void Polygon(const std::vector<TPoint>& points);

  // Selects a logical font (a rotated one, say) for text output in place of Font's
  // own face, size and angle; the colour still comes from Font. DeselectLogFont
  // returns to Font. Measuring always uses Font.
  void SelectLogFont(const TLogFont& font);
  void DeselectLogFont();

  // The device the canvas draws on besides its record (nil: none).
  TCanvasDevice* Device() const { return device_; }
  void SetDevice(TCanvasDevice* device) { device_ = device; }

  // What was painted, one line per call ("TextOut 4,2 Next >"); text as the screen
  // shows it, in UTF-8 from the font's code page.
  const std::vector<AnsiString>& Operations() const { return *operations_; }
  // The same calls with their rectangles, points, colours and text angle.
  const std::vector<TCanvasOperation>& Drawn() const { return *drawn_; }
  void ClearOperations() {
    operations_->clear();
    drawn_->clear();
  }

private:
  void Record(const AnsiString& operation, TCanvasOperation drawn);
  void RecordText(const AnsiString& operation, int x, int y, const AnsiString& text);
  void RecordRect(const AnsiString& operation, const TRect& rect);

  TFont* font_;
  TPen* pen_;
  TBrush* brush_;
  TPoint penPos_;
  std::vector<AnsiString>* operations_;
  std::vector<TCanvasOperation>* drawn_;
  TLogFont CurrentLogFont() const;
  TLogFont* logFont_;  // the selected logical font, or nil for Font
  TCanvasDevice* device_;
};

}  // namespace vcl
