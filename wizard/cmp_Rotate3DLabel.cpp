/*
 * Implements the rotated 3-D label and its style. Most style setters that change a setting call
 * Changed, and the label sets the style's OnChange to Invalidate, so such changes repaint it.
 * Paint places the caption from its unrotated extent and the angle, fills a rotated box behind it
 * when the label is opaque, then draws the shade passes and last the caption, all in a font turned
 * by the angle. SetTag passes the main-label global to SetMainTag, and Destroy clears that global
 * when it points at its own label.
 */
#include "wizard/cmp_Rotate3DLabel.h"

#include <cmath>
#include <numbers>

#include "rtl/numbers.h"
#include "wizard/main_tag.h"

namespace wizard {

using namespace vcl;

VCL_CLASS_IMPLEMENT(TLabelStyle,
                    Property<&TLabelStyle::Angle, &TLabelStyle::SetAngle>("Angle").Default(0),
                    Property<&TLabelStyle::AStyle3D, &TLabelStyle::SetAStyle3D>("AStyle3D").Default(A3dRaised),
                    Property<&TLabelStyle::AShadeRightBottom, &TLabelStyle::SetAShadeRightBottom>("AShadeRightBottom")
                        .Default(clGray),
                    Property<&TLabelStyle::AShadeLeftTop, &TLabelStyle::SetAShadeLeftTop>("AShadeLeftTop")
                        .Default(clWhite),
                    Property<&TLabelStyle::AShadeLTSet, &TLabelStyle::SetAShadeLTSet>("AShadeLTSet").Default(true),
                    Property<&TLabelStyle::AHShadeOffSet, &TLabelStyle::SetAHShadeOffSet>("AHShadeOffSet").Default(5),
                    Property<&TLabelStyle::AVShadeOffSet, &TLabelStyle::SetAVShadeOffSet>("AVShadeOffSet").Default(-5),
                    Property<&TLabelStyle::OnChange>("OnChange"));
VCL_CLASS_IMPLEMENT(TRotate3DLabel,
                    Property<&TRotate3DLabel::LabelStyle, &TRotate3DLabel::SetLabelStyle>("LabelStyle"),
                    Property<&TRotate3DLabel::MyTransparent, &TRotate3DLabel::SetMyTransparent>("MyTransparent")
                        .Default(true),
                    Property<&TRotate3DLabel::Alignment, &TRotate3DLabel::SetAlignment>("Alignment")
                        .Default(taLeftJustify),
                    Property<&TRotate3DLabel::Tag, &TRotate3DLabel::SetTag>("Tag").Default(0),
                    Property<&TControl::Align, &TControl::SetAlign>("Align").Default(alNone),
                    // Set by the constructor and fixed: not part of a stored label.
                    Unpublished("AutoSize"), Unpublished("Transparent"), Unpublished("WordWrap"),
                    Unpublished("Layout"));

TRotate3DLabel* MainRotate3DLabel = nullptr;

// --- TLabelStyle ---

void TLabelStyle::Construct() {
  TPersistent::Construct();
  style3D_ = A3dRaised;
  shadeRightBottom_ = clGray;
  shadeLeftTop_ = clWhite;
  // The kept colour starts as white, so clearing AShadeLTSet before any colour was kept aside
  // leaves white.
  savedLeftTop_ = clWhite;
  shadeLTSet_ = true;
  hShadeOffset_ = 5;
  vShadeOffset_ = -5;
}

void TLabelStyle::Assign(TPersistent* source) {
  if (source && source->Is<TLabelStyle>()) {
    auto* other = static_cast<TLabelStyle*>(source);
    angle_ = other->angle_;
    style3D_ = other->style3D_;
    shadeRightBottom_ = other->shadeRightBottom_;
    shadeLeftTop_ = other->shadeLeftTop_;
    shadeLTSet_ = other->shadeLTSet_;
    hShadeOffset_ = other->hShadeOffset_;
    vShadeOffset_ = other->vShadeOffset_;
    // Fields are copied directly, bypassing the setters, so one notice covers the whole copy.
    Changed();
    return;
  }
  TPersistent::Assign(source);
}

void TLabelStyle::Changed() {
  if (OnChange) OnChange(this);
}

void TLabelStyle::SetAngle(int value) {
  if (value == angle_) return;
  // Outside 0..359 the angle becomes 0; Changed fires even when that equals the old angle, as 400
  // on an angle of 0 does.
  angle_ = value >= 0 && value <= 359 ? value : 0;
  Changed();
}

void TLabelStyle::SetAStyle3D(T3DEffectShort value) {
  if (value == style3D_) return;
  style3D_ = value;
  Changed();
}

void TLabelStyle::SetAShadeRightBottom(TColor value) {
  if (value == shadeRightBottom_) return;
  shadeRightBottom_ = value;
  Changed();
}

void TLabelStyle::SetAShadeLeftTop(TColor value) {
  // While the flag is set, a new colour is ignored: it is neither shown nor kept aside.
  if (value == shadeLeftTop_ || shadeLTSet_) return;
  shadeLeftTop_ = value;
  Changed();
}

void TLabelStyle::SetAShadeLTSet(bool value) {
  // Setting the flag keeps the current colour aside and shows white; clearing it brings the kept
  // colour back, so red stays red across a set and a clear.
  if (value && !shadeLTSet_) {
    savedLeftTop_ = shadeLeftTop_;
    shadeLeftTop_ = clWhite;
  } else if (!value && shadeLTSet_) {
    shadeLeftTop_ = savedLeftTop_;
  }
  shadeLTSet_ = value;
  // Sends a notice only for a set flag, an effect that draws the left-top shade and a kept colour
  // other than white; a cleared flag sends none.
  if (shadeLTSet_ && (style3D_ == A3dResit || style3D_ == A3dRaised) && savedLeftTop_ != clWhite) Changed();
}

void TLabelStyle::SetAHShadeOffSet(int value) {
  if (value == hShadeOffset_) return;
  hShadeOffset_ = value;
  if (style3D_ == A3dShadowed) Changed();
}

void TLabelStyle::SetAVShadeOffSet(int value) {
  if (value == vShadeOffset_) return;
  vShadeOffset_ = value;
  if (style3D_ == A3dShadowed) Changed();
}

// --- TRotate3DLabel ---

void TRotate3DLabel::Construct(TComponent* owner) {
  TCustomLabel::Construct(owner);
  SetAutoSize(false);
  SetTransparent(true);
  Font()->SetName("Arial");
  Font()->SetStyle(TFontStyles{fsBold});
  style_ = TLabelStyle::Create();
  style_->OnChange = [this](TObject*) { Invalidate(); };
  myTransparent_ = true;
  // A label made at design time while there is no main label takes Tag -1.
  if (ComponentState().Contains(csDesigning) && !MainRotate3DLabel) SetTag(-1);
}

void TRotate3DLabel::Destroy() {
  // Clears the global before freeing, so it does not keep pointing at this label.
  if (MainRotate3DLabel == this) MainRotate3DLabel = nullptr;
  FreeAndNil(style_);
  TCustomLabel::Destroy();
}

void TRotate3DLabel::Assign(TPersistent* source) {
  if (source && source->Is<TRotate3DLabel>()) {
    auto* other = static_cast<TRotate3DLabel*>(source);
    SetCaption(other->Caption());
    style_->Assign(other->style_);
    Font()->Assign(other->Font());
    SetAlign(other->Align());
    SetBounds(other->Left(), other->Top(), other->Width(), other->Height());
    SetMyTransparent(other->myTransparent_);
    return;
  }
  TCustomLabel::Assign(source);
}

// The given style's settings are copied into the owned style; the pointer is not kept.
void TRotate3DLabel::SetLabelStyle(TLabelStyle* style) {
  style_->Assign(style);
  Invalidate();
}

void TRotate3DLabel::SetMyTransparent(bool value) {
  if (value == myTransparent_) return;
  myTransparent_ = value;
  if (!value) {
    TColor color = Color();
    SetParentColor(true);
    SetColor(color);
  }
  Invalidate();
}

void TRotate3DLabel::SetAlignment(TAlignment value) {
  if (value == Alignment()) return;
  TCustomLabel::SetAlignment(value);
  Invalidate();
}

void TRotate3DLabel::SetTag(int value) { SetMainTag(this, MainRotate3DLabel, value); }

void TRotate3DLabel::Paint() {
  double radians = style_->angle_ * std::numbers::pi / 180;
  double c = std::cos(radians), s = std::sin(radians);
  // An opaque label paints without its 3-D effect; the style keeps its setting.
  T3DEffectShort effect = myTransparent_ ? style_->style3D_ : A3dNormal;
  int d1 = 0, d2 = 0;
  // Raised draws the left-top shade one pixel up and left and the right-bottom shade one pixel
  // down and right; recessed swaps the two.
  if (effect == A3dRaised) d1 = 1, d2 = -1;
  if (effect == A3dResit) d1 = -1, d2 = 1;

  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  canvas->Brush()->Style = bsClear;
  TLogFont rotated = LogFontOf(*canvas->Font());
  // Escapement is in tenths of a degree, so 45 degrees gives 450; TrueType only, as raster fonts
  // cannot be rotated.
  rotated.Escapement = style_->angle_ * 10;
  rotated.OutPrecision = OUT_TT_ONLY_PRECIS;

  AnsiString caption = Caption();
  // Measured before the rotated font is selected, so this is the unrotated caption's width and
  // height.
  TSize extent = canvas->TextExtent(caption);
  double halfWidth = extent.cx / 2.0, halfHeight = extent.cy / 2.0;
  auto trunc = [](double v) { return static_cast<int>(rtl::Trunc(v)); };
  int cx = Width() / 2, cy = Height() / 2;
  // Centred at angle 0, a width of 200 and an extent of 100 give x = 100 - 50 = 50; right
  // alignment ignores the angle.
  int x = Alignment() == taRightJustify ? Width() - extent.cx
          : Alignment() == taCenter     ? cx - trunc(halfWidth * c) - trunc(halfHeight * s)
                                        : 0;
  // At angle 0 this centres the caption vertically: a height of 40 and an extent height of 20 give
  // y = 20 - 10 = 10.
  int y = cy + trunc(halfWidth * s) - trunc(halfHeight * c);

  if (!myTransparent_) {
    // The box is the extent padded by 10 and 7 pixels, its corners the padded half sides rotated
    // about the control's centre.
    double w = (extent.cx + 10) / 2.0, h = (extent.cy + 7) / 2.0;
    int a = trunc(w * c), b = trunc(h * s), e = trunc(w * s), f = trunc(h * c);
    canvas->Brush()->Style = bsSolid;
    canvas->Brush()->Color = Color();
    canvas->Polygon({{cx - a - b, cy + e - f}, {cx + a - b, cy - e - f}, {cx + a + b, cy - e + f},
                     {cx - a + b, cy + e + f}});
  }

  canvas->SelectLogFont(rotated);
  auto pass = [&](TColor color, int px, int py) {
    canvas->Font()->SetColor(color);
    canvas->TextOut(px, py, caption);
  };
  // Shades go first so the caption drawn last covers them; shadow offsets of 5 and -5 put the
  // shadow 5 pixels right and 5 up.
  switch (effect) {
    case A3dRaised:
    case A3dResit:
      pass(style_->shadeLeftTop_, x + d2, y + d2);
      pass(style_->shadeRightBottom_, x + d1, y + d1);
      break;
    case A3dShadowed: pass(style_->shadeRightBottom_, x + style_->hShadeOffset_, y + style_->vShadeOffset_); break;
    case A3dNormal: break;
  }
  pass(Font()->Color(), x, y);
  canvas->DeselectLogFont();
}

}  // namespace wizard
