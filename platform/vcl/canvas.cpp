#include "vcl/canvas.h"

#include <cstdlib>

#include "rtl/format.h"
#include "rtl/numbers.h"
#include "vcl/picture.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TPen, Property<&TPen::Color>("Color").Default(clBlack),
                    Property<&TPen::Width>("Width").Default(1),
                    Property<&TPen::Style>("Style").Default(psSolid));
VCL_CLASS_IMPLEMENT(TBrush, Property<&TBrush::Color>("Color").Default(clWhite),
                    Property<&TBrush::Style>("Style").Default(bsSolid));
VCL_CLASS_IMPLEMENT(TCanvas);

TSize TextExtentOf(const TFont& font, const AnsiString& text) {
  int pixels = std::abs(font.Height());
  int charWidth = pixels / 2 > 0 ? pixels / 2 : 1;
  return {static_cast<int>(text.size()) * charWidth, rtl::MulDiv(pixels, 13, 11)};
}

void TPen::Construct() {
  TPersistent::Construct();
  Color = clBlack;
  Width = 1;
}

void TPen::Assign(TPersistent* source) {
  if (source && source->Is<TPen>()) {
    auto* p = static_cast<TPen*>(source);
    Color = p->Color;
    Width = p->Width;
    Style = p->Style;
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
}

void TCanvas::Destroy() {
  delete operations_;
  operations_ = nullptr;
  FreeAndNil(brush_);
  FreeAndNil(pen_);
  FreeAndNil(font_);
  TPersistent::Destroy();
}

void TCanvas::Record(const AnsiString& operation) { operations_->push_back(operation); }

void TCanvas::TextOut(int x, int y, const AnsiString& text) {
  Record(rtl::Format("TextOut %d,%d %s", {x, y, font_->ScreenText(text)}));
  penPos_ = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
  Record(rtl::Format("TextRect %d,%d,%d,%d %d,%d %s",
                     {r.Left, r.Top, r.Right, r.Bottom, x, y, font_->ScreenText(text)}));
}

void TCanvas::FillRect(const TRect& r) {
  Record(rtl::Format("FillRect %d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom}));
}

void TCanvas::FrameRect(const TRect& r) {
  Record(rtl::Format("FrameRect %d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom}));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  Record(rtl::Format("Rectangle %d,%d,%d,%d", {left, top, right, bottom}));
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  Record(rtl::Format("Line %d,%d,%d,%d", {penPos_.X, penPos_.Y, x, y}));
  penPos_ = {x, y};
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Record(rtl::Format("Draw %d,%d %s %dx%d", {x, y, AnsiString(graphic->ClassName()), graphic->Width(),
                                             graphic->Height()}));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->Empty()) return;
  Record(rtl::Format("StretchDraw %d,%d,%d,%d %s", {r.Left, r.Top, r.Right, r.Bottom,
                                                    AnsiString(graphic->ClassName())}));
}

}  // namespace vcl
