/*
 * Implements TBitBtn, a TButton that owns a glyph bitmap and turns each Kind other than bkCustom
 * into a standard caption, modal result and Default and Cancel flags, looked up in a table indexed
 * by the kind.
 */
#include "vcl/buttons.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TBitBtn, Property<&TBitBtn::Glyph, &TBitBtn::SetGlyph>("Glyph"),
                    Property<&TBitBtn::Kind, &TBitBtn::SetKind>("Kind").Default(bkCustom),
                    Property<&TBitBtn::Layout>("Layout").Default(blGlyphLeft),
                    Property<&TBitBtn::Margin>("Margin").Default(-1),
                    Property<&TBitBtn::Spacing>("Spacing").Default(4),
                    Property<&TBitBtn::NumGlyphs>("NumGlyphs").Default(1));

namespace {
struct KindDefaults {
  const char* Caption;
  TModalResult Result;
};
// One entry per TBitBtnKind in declaration order, so kKinds[kind] is that kind's row; bkHelp and
// bkClose give no modal result.
constexpr KindDefaults kKinds[] = {
    {"", mrNone},         {"OK", mrOk},         {"Cancel", mrCancel}, {"&Help", mrNone},
    {"&Yes", mrYes},      {"&No", mrNo},        {"&Close", mrNone},   {"Abort", mrAbort},
    {"&Retry", mrRetry},  {"&Ignore", mrIgnore}, {"&All", mrAll},
};
}  // namespace

void TBitBtn::Construct(TComponent* owner) {
  TButton::Construct(owner);
  glyph_ = TBitmap::Create();
  Margin = -1;
  Spacing = 4;
  NumGlyphs = 1;
}

void TBitBtn::Destroy() {
  TButton::Destroy();
  FreeAndNil(glyph_);
}

void TBitBtn::SetKind(TBitBtnKind kind) {
  kind_ = kind;
  if (kind == bkCustom) return;
  Default = kind == bkOK || kind == bkYes;
  Cancel = kind == bkCancel || kind == bkNo;
  // While loading, a caption already read wins; bkNo then keeps that caption but still becomes a
  // Cancel button with mrNo.
  if (!ComponentState().Contains(csLoading) || Caption().empty()) SetCaption(kKinds[kind].Caption);
  ModalResult = kKinds[kind].Result;
}

}  // namespace vcl
