/*
 * Holds the identifier tables for colours and character sets, maps system colours to RGB and
 * character sets to code pages, and implements TFont. TFont keeps Height as its stored size and
 * derives Size from it at a fixed 96 pixels per inch. Every setter fires OnChange only when the
 * value actually changes.
 */
#include "vcl/graphics.h"

#include <iterator>

#include "rtl/codepage.h"
#include "rtl/numbers.h"
#include "rtl/settings.h"

namespace vcl {

// Size is not stored, because it is derived from Height.
VCL_CLASS_IMPLEMENT(TFont,
                    Property<&TFont::Charset, &TFont::SetCharset>("Charset").IdentNames(&CharsetIdents),
                    Property<&TFont::Color, &TFont::SetColor>("Color"),
                    Property<&TFont::Height, &TFont::SetHeight>("Height"),
                    Property<&TFont::Name, &TFont::SetName>("Name"),
                    Property<&TFont::Pitch, &TFont::SetPitch>("Pitch").Default(fpDefault),
                    Property<&TFont::Size, &TFont::SetSize>("Size").NotStored(),
                    Property<&TFont::Style, &TFont::SetStyle>("Style"));

namespace {
// Maps colour values to the names that IdentToColor and ColorToIdent convert, matching without
// case.
constexpr TIdentMapEntry kColors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"}, {clNone, "clNone"}, {clDefault, "clDefault"},
};
// Backs the identifier names of the Charset property.
constexpr TIdentMapEntry kCharsets[] = {
    {0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"}, {77, "MAC_CHARSET"},
    {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"},
    {134, "GB2312_CHARSET"}, {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},
    {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"}, {177, "HEBREW_CHARSET"},
    {178, "ARABIC_CHARSET"}, {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"},
    {222, "THAI_CHARSET"}, {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
};
}  // namespace

std::span<const TIdentMapEntry> ColorIdents() { return kColors; }
std::span<const TIdentMapEntry> CharsetIdents() { return kCharsets; }

TColor ColorToRGB(TColor color) {
  static constexpr uint32_t kSystemColors[] = {
      0xC8C8C8, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
      0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
      0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xDFDFDF, 0x000000, 0xE1FFFF};
  uint32_t value = static_cast<uint32_t>(color);
  // Only values whose top byte is the system-colour flag are looked up; clNone, clDefault and
  // plain RGB colours pass through unchanged.
  if ((value & 0xFF000000) != clSystemColor) return color;
  uint32_t index = value & 0xFF;
  // Example: clBtnFace is the flag plus 15, so it picks entry 15; an index past the table gives
  // clBlack.
  return index < std::size(kSystemColors) ? MakeColor(kSystemColors[index]) : clBlack;
}

bool IdentToColor(const AnsiString& ident, int32_t& color) { return IdentToInt(&ColorIdents, ident, color); }
bool ColorToIdent(int32_t color, AnsiString& ident) { return IntToIdent(&ColorIdents, color, ident); }

unsigned CharsetCodePage(int charset) {
  switch (charset) {
    case ANSI_CHARSET: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case OEM_CHARSET: return rtl::GetOEMCP();
    // Every value not listed, including DEFAULT_CHARSET and SYMBOL_CHARSET, gets the machine's
    // ANSI code page.
    default: return rtl::GetACP();
  }
}

AnsiString TFont::ScreenText(const AnsiString& text) const { return rtl::ToUtf8(text, CodePage()); }

void TFont::Construct() {
  TPersistent::Construct();
  name_ = "MS Sans Serif";
  // A negative height is the usual way of giving the character height in pixels.
  height_ = -rtl::MulDiv(8, PixelsPerInch, 72);
  color_ = clWindowText;
  charset_ = DEFAULT_CHARSET;
}

void TFont::Assign(TPersistent* source) {
  if (source && source->Is<TFont>()) {
    auto* f = static_cast<TFont*>(source);
    name_ = f->name_;
    height_ = f->height_;
    color_ = f->color_;
    charset_ = f->charset_;
    style_ = f->style_;
    pitch_ = f->pitch_;
    // All fields are copied first and OnChange fires once, not once per field.
    Changed();
    return;
  }
  // Sources that are not fonts go to the base class.
  TPersistent::Assign(source);
}

void TFont::Changed() {
  if (OnChange) OnChange(this);
}

void TFont::SetName(const AnsiString& name) {
  // An empty name is ignored, so a font always keeps a name.
  if (!name.empty() && name != name_) {
    name_ = name;
    Changed();
  }
}

void TFont::SetHeight(int height) {
  if (height != height_) {
    height_ = height;
    Changed();
  }
}

// Example: a height of -12 gives -(-12 * 72 / 96) = 9 points, and SetSize(9) gives back -12.
int TFont::Size() const { return -rtl::MulDiv(height_, 72, PixelsPerInch); }
void TFont::SetSize(int size) { SetHeight(-rtl::MulDiv(size, PixelsPerInch, 72)); }

void TFont::SetColor(TColor color) {
  if (color != color_) {
    color_ = color;
    Changed();
  }
}

void TFont::SetCharset(int charset) {
  if (charset != charset_) {
    charset_ = charset;
    Changed();
  }
}

void TFont::SetStyle(TFontStyles style) {
  if (!(style == style_)) {
    style_ = style;
    Changed();
  }
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch != pitch_) {
    pitch_ = pitch;
    Changed();
  }
}

}  // namespace vcl
