// Pens, brushes and the canvas controls and bitmaps paint on. Without a display
// nothing is drawn: a canvas records what it was asked to do (for tests) and
// measures text with fixed metrics derived from the font's height.
#pragma once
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

// The headless text metrics: each byte half the font's pixel height wide (at least
// one pixel), a line 13/11 of the pixel height high (13 for the 8-point default).
TSize TextExtentOf(const TFont& font, const AnsiString& text);

VCL_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
VCL_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
         bsDiagCross)

class TPen : public TPersistent {
  VCL_CLASS(TPen, TPersistent)
public:
  void Construct() override;  // black, solid, 1 pixel
  void Assign(TPersistent* source) override;
  TColor Color;
  int Width;
  TPenStyle Style;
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

  // What was painted, one line per call ("TextOut 4,2 Next >"); text as the screen
  // shows it, in UTF-8 from the font's code page.
  const std::vector<AnsiString>& Operations() const { return *operations_; }
  void ClearOperations() { operations_->clear(); }

private:
  void Record(const AnsiString& operation);

  TFont* font_;
  TPen* pen_;
  TBrush* brush_;
  TPoint penPos_;
  std::vector<AnsiString>* operations_;
};

}  // namespace vcl
