/*
 * Draws the icon for Kind inside a square whose side is the control's smaller side, at its
 * top-left corner. It fills an outline polygon in the kind's colour, then draws either a cross for
 * an error or one bold character for the other kinds. Kind is read only here, so a change shows at
 * the next paint.
 */
#include "vcl/message_icon.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "vcl/canvas.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TMessageIcon);

void TMessageIcon::Construct(TComponent* owner) {
  TGraphicControl::Construct(owner);
  SetBounds(Left(), Top(), 32, 32);
  Kind = mtInformation;
}

void TMessageIcon::Paint() {
  TCanvas* canvas = Canvas();
  const int size = std::min(Width(), Height());
  std::vector<TPoint> outline;
  if (Kind == mtWarning) {
    // The apex is at the top centre and the base on row size - 2; for 32 the points are (16, 0),
    // (31, 30) and (0, 30).
    outline = {{size / 2, 0}, {size - 1, size - 2}, {0, size - 2}};
  } else {
    // A 32-sided polygon standing in for a circle; for size 32 the radius is 15.5, so the points
    // span 0 to 31.
    const double radius = (size - 1) / 2.0;
    for (int i = 0; i < 32; ++i) {
      const double angle = i * 2 * std::numbers::pi / 32;
      outline.push_back({static_cast<int>(std::lround(radius + radius * std::cos(angle))),
                         static_cast<int>(std::lround(radius + radius * std::sin(angle)))});
    }
  }
  canvas->Brush()->Style = bsSolid;
  canvas->Brush()->Color = Kind == mtError ? clRed : Kind == mtWarning ? clYellow : clBlue;
  canvas->Pen()->Color = clBlack;
  canvas->Polygon(outline);
  const TColor mark = Kind == mtWarning ? clBlack : clWhite;
  if (Kind == mtError) {
    canvas->Pen()->Color = mark;
    canvas->Pen()->Width = 3;
    // For size 32: near = 9 and far = 22, so the cross's arms run between those corners.
    const int near = size * 3 / 10, far = size - 1 - near;
    canvas->MoveTo(near, near);
    canvas->LineTo(far, far);
    canvas->MoveTo(far, near);
    canvas->LineTo(near, far);
    return;
  }
  const AnsiString symbol = Kind == mtWarning ? "!" : Kind == mtInformation ? "i" : "?";
  TFont* font = canvas->Font();
  font->SetName("Arial");
  // A negative height asks for that character height in pixels: -24 for size 32.
  font->SetHeight(-size * 3 / 4);
  font->SetStyle({fsBold});
  font->SetColor(mark);
  // A clear brush lets the character draw without a background box over the fill.
  canvas->Brush()->Style = bsClear;
  const TSize extent = canvas->TextExtent(symbol);
  // The triangle's mark sits low, in its wider part.
  const int top = Kind == mtWarning ? size - 2 - extent.cy : (size - extent.cy) / 2;
  canvas->TextOut((size - extent.cx) / 2, top, symbol);
}

}  // namespace vcl
