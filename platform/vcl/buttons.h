// TBitBtn: a push button with a glyph. A Kind other than bkCustom gives the button
// its standard caption (while it has none or outside loading), modal result and
// Default and Cancel settings.
#pragma once
#include "vcl/picture.h"
#include "vcl/std_ctrls.h"

namespace vcl {

VCL_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)
VCL_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)

class TBitBtn : public TButton {
  VCL_CLASS(TBitBtn, TButton)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;
  TBitmap* Glyph() const { return glyph_; }
  void SetGlyph(TBitmap* glyph) { glyph_->Assign(glyph); }
  TBitBtnKind Kind() const { return kind_; }
  void SetKind(TBitBtnKind kind);
  TButtonLayout Layout;
  int Margin;
  int Spacing;
  int NumGlyphs;

private:
  TBitmap* glyph_;
  TBitBtnKind kind_;
};

}  // namespace vcl
