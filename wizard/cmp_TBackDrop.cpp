/*
 * Implements a panel that paints only a colour gradient between StartColor and EndColor. Each
 * setter stores its value and repaints. Paint turns Direction into an order of the two colours, an
 * axis and whether the gradient is mirrored, and FillGradient draws it as bands of solid colour.
 * SetTag passes the main-backdrop global to SetMainTag, and Destroy clears that global when it
 * points at its own backdrop.
 */
#include "wizard/cmp_TBackDrop.h"

#include "rtl/numbers.h"
#include "wizard/main_tag.h"

namespace wizard {

using namespace vcl;

VCL_CLASS_IMPLEMENT(TBackdrop,
                    Property<&TBackdrop::Direction, &TBackdrop::SetDirection>("Direction").Default(bdUp),
                    Property<&TBackdrop::StartColor, &TBackdrop::SetStartColor>("StartColor").Default(clBlue),
                    Property<&TBackdrop::EndColor, &TBackdrop::SetEndColor>("EndColor").Default(clBlack),
                    Property<&TControl::Align, &TControl::SetAlign>("Align").Default(alClient),
                    Property<&TBackdrop::Tag, &TBackdrop::SetTag>("Tag").Default(0),
                    Property<&TBackdrop::Locked>("Locked").Default(false),
                    // Only the gradient shows: no caption, bevels, font or colour of the panel.
                    Unpublished("Caption"), Unpublished("Alignment"), Unpublished("BevelInner"),
                    Unpublished("BevelOuter"), Unpublished("BevelWidth"), Unpublished("Color"),
                    Unpublished("ParentColor"), Unpublished("Font"), Unpublished("ParentFont"),
                    Unpublished("OnClick"), Unpublished("OnDblClick"), Unpublished("OnDragDrop"),
                    Unpublished("OnDragOver"), Unpublished("OnEndDrag"), Unpublished("OnMouseDown"),
                    Unpublished("OnMouseMove"), Unpublished("OnMouseUp"));

TBackdrop* MainBackdrop = nullptr;

void TBackdrop::Construct(TComponent* owner) {
  TCustomPanel::Construct(owner);
  SetAlign(alClient);
  direction_ = bdUp;
  endColor_ = clBlack;
  startColor_ = clBlue;
  // The first backdrop made at design time while there is no main one takes Tag -1.
  if (ComponentState().Contains(csDesigning) && !MainBackdrop) SetTag(-1);
}

void TBackdrop::Destroy() {
  if (MainBackdrop == this) MainBackdrop = nullptr;
  TCustomPanel::Destroy();
}

void TBackdrop::Assign(TPersistent* source) {
  if (source && source->Is<TBackdrop>()) {
    auto* other = static_cast<TBackdrop*>(source);
    direction_ = other->direction_;
    endColor_ = other->endColor_;
    startColor_ = other->startColor_;
    SetAlign(other->Align());
    Invalidate();
    return;
  }
  TCustomPanel::Assign(source);
}

void TBackdrop::SetDirection(TDirection value) {
  direction_ = value;
  Invalidate();
}

void TBackdrop::SetStartColor(TColor value) {
  startColor_ = value;
  Invalidate();
}

void TBackdrop::SetEndColor(TColor value) {
  endColor_ = value;
  Invalidate();
}

void TBackdrop::SetTag(int value) { SetMainTag(this, MainBackdrop, value); }

void TBackdrop::Paint() {
  // Unmirrored, the first colour passed lies at the top or left, so bdUp runs from StartColor at
  // the top to EndColor at the bottom. bdHorzIn runs from EndColor at the top and bottom to
  // StartColor in the middle.
  switch (direction_) {
    case bdUp: FillGradient(startColor_, endColor_, false, false); break;
    case bdDown: FillGradient(endColor_, startColor_, false, false); break;
    case bdLeft: FillGradient(startColor_, endColor_, true, false); break;
    case bdRight: FillGradient(endColor_, startColor_, true, false); break;
    case bdHorzIn: FillGradient(endColor_, startColor_, false, true); break;
    case bdHorzOut: FillGradient(startColor_, endColor_, false, true); break;
    case bdVertIn: FillGradient(startColor_, endColor_, true, true); break;
    case bdVertOut: FillGradient(endColor_, startColor_, true, true); break;
  }
}

void TBackdrop::FillGradient(TColor c1, TColor c2, bool horizontal, bool mirror) {
  auto component = [](TColor color, int shift) {
    // ColorToRGB first resolves system colours; red is the low byte, green the next and blue the
    // third.
    return static_cast<int>((static_cast<uint32_t>(ColorToRGB(color)) >> shift) & 0xFF);
  };
  int r1 = component(c1, 0), g1 = component(c1, 8), b1 = component(c1, 16);
  int dr = component(c2, 0) - r1, dg = component(c2, 8) - g1, db = component(c2, 16) - b1;
  TCanvas* canvas = Canvas();
  canvas->Pen()->Style = psSolid;
  canvas->Pen()->Mode = pmCopy;
  canvas->Brush()->Style = bsSolid;
  // n is both the last step and the divisor, so step n reaches c2 exactly: 256 bands unmirrored,
  // 128 from each end mirrored.
  int n = mirror ? 127 : 255;
  int size = horizontal ? Width() : Height();
  auto band = [&](int from, int to) {
    canvas->FillRect(horizontal ? Rect(from, 0, to, Height()) : Rect(0, from, Width(), to));
  };
  for (int i = 0; i <= n; ++i) {
    // Red going from 0 to 255 unmirrored gives step i a red of exactly i.
    int r = r1 + rtl::MulDiv(i, dr, n), g = g1 + rtl::MulDiv(i, dg, n), b = b1 + rtl::MulDiv(i, db, n);
    canvas->Brush()->Color = MakeColor(static_cast<uint32_t>(r | (g << 8) | (b << 16)));
    // Band i covers i/256 to (i+1)/256 of the size, so a height of 512 puts band 10 at rows 20 up
    // to 22. Mirrored, band 255-i gets the same colour, and the two halves meet at c2 in the
    // middle.
    band(rtl::MulDiv(i, size, 256), rtl::MulDiv(i + 1, size, 256));
    if (mirror) band(rtl::MulDiv(255 - i, size, 256), rtl::MulDiv(256 - i, size, 256));
  }
}

}  // namespace wizard
