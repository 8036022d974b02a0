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
  drawn_ = new std::vector<TCanvasOperation>();
}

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

void TCanvas::SelectLogFont(const TLogFont& font) {
  delete logFont_;
  logFont_ = new TLogFont(font);
}

void TCanvas::DeselectLogFont() {
  delete logFont_;
  logFont_ = nullptr;
}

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
  penPos_ = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, const AnsiString& text) {
  RecordText(rtl::Format("TextRect %d,%d,%d,%d %d,%d %s",
                         {r.Left, r.Top, r.Right, r.Bottom, x, y, font_->ScreenText(text)}),
             x, y, text);
  drawn_->back().Rect = r;
}

void TCanvas::FillRect(const TRect& r) {
  RecordRect(rtl::Format("FillRect %d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom}), r);
}

void TCanvas::FrameRect(const TRect& r) {
  RecordRect(rtl::Format("FrameRect %d,%d,%d,%d", {r.Left, r.Top, r.Right, r.Bottom}), r);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  RecordRect(rtl::Format("Rectangle %d,%d,%d,%d", {left, top, right, bottom}), Rect(left, top, right, bottom));
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  AnsiString operation = "Polygon";
  for (const TPoint& p : points) operation += rtl::Format(" %d,%d", {p.X, p.Y});
  TCanvasOperation drawn{};
  drawn.Points = points;
  drawn.Color = brush_->Color;
  Record(operation, std::move(drawn));
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  TCanvasOperation drawn{};
  drawn.Points = {penPos_, {x, y}};
  drawn.Color = pen_->Color;
  Record(rtl::Format("Line %d,%d,%d,%d", {penPos_.X, penPos_.Y, x, y}), std::move(drawn));
  penPos_ = {x, y};
}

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

}  // namespace vcl
