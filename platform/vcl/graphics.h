// Colours and fonts as the component streams store them.
#pragma once
#include <cstdint>

#include "vcl/persistent.h"

namespace vcl {

// A colour: $00BBGGRR, a system colour ($80000000 + the Windows colour index),
// clNone or clDefault.
enum TColor : int32_t {};

constexpr TColor MakeColor(uint32_t value) { return static_cast<TColor>(static_cast<int32_t>(value)); }

constexpr TColor clBlack = MakeColor(0x000000), clMaroon = MakeColor(0x000080),
                 clGreen = MakeColor(0x008000), clOlive = MakeColor(0x008080),
                 clNavy = MakeColor(0x800000), clPurple = MakeColor(0x800080),
                 clTeal = MakeColor(0x808000), clGray = MakeColor(0x808080),
                 clSilver = MakeColor(0xC0C0C0), clRed = MakeColor(0x0000FF),
                 clLime = MakeColor(0x00FF00), clYellow = MakeColor(0x00FFFF),
                 clBlue = MakeColor(0xFF0000), clFuchsia = MakeColor(0xFF00FF),
                 clAqua = MakeColor(0xFFFF00), clLtGray = MakeColor(0xC0C0C0),
                 clDkGray = MakeColor(0x808080), clWhite = MakeColor(0xFFFFFF),
                 clNone = MakeColor(0x1FFFFFFF), clDefault = MakeColor(0x20000000);

constexpr uint32_t clSystemColor = 0x80000000;
constexpr TColor clScrollBar = MakeColor(clSystemColor | 0), clBackground = MakeColor(clSystemColor | 1),
                 clActiveCaption = MakeColor(clSystemColor | 2),
                 clInactiveCaption = MakeColor(clSystemColor | 3), clMenu = MakeColor(clSystemColor | 4),
                 clWindow = MakeColor(clSystemColor | 5), clWindowFrame = MakeColor(clSystemColor | 6),
                 clMenuText = MakeColor(clSystemColor | 7), clWindowText = MakeColor(clSystemColor | 8),
                 clCaptionText = MakeColor(clSystemColor | 9),
                 clActiveBorder = MakeColor(clSystemColor | 10),
                 clInactiveBorder = MakeColor(clSystemColor | 11),
                 clAppWorkSpace = MakeColor(clSystemColor | 12),
                 clHighlight = MakeColor(clSystemColor | 13),
                 clHighlightText = MakeColor(clSystemColor | 14),
                 clBtnFace = MakeColor(clSystemColor | 15), clBtnShadow = MakeColor(clSystemColor | 16),
                 clGrayText = MakeColor(clSystemColor | 17), clBtnText = MakeColor(clSystemColor | 18),
                 clInactiveCaptionText = MakeColor(clSystemColor | 19),
                 clBtnHighlight = MakeColor(clSystemColor | 20),
                 cl3DDkShadow = MakeColor(clSystemColor | 21), cl3DLight = MakeColor(clSystemColor | 22),
                 clInfoText = MakeColor(clSystemColor | 23), clInfoBk = MakeColor(clSystemColor | 24);

// The RGB value a colour shows as: a system colour by the classic Windows scheme
// (clBtnFace $C0C0C0, clWindow $FFFFFF, ...), any other colour as it is.
TColor ColorToRGB(TColor color);

bool IdentToColor(const AnsiString& ident, int32_t& color);  // "clBtnFace", without case
bool ColorToIdent(int32_t color, AnsiString& ident);
std::span<const TIdentMapEntry> CharsetIdents();  // ANSI_CHARSET ... OEM_CHARSET

constexpr uint8_t ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, OEM_CHARSET = 255;

// The code page of text shown in a font of that character set (238 is 1250, 204 is
// 1251, 128 is 932, ...); the default and unknown sets mean the machine's ANSI code
// page, the OEM set its OEM code page.
unsigned CharsetCodePage(int charset);

VCL_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle>;
VCL_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)

// A font's stored settings. Size is derived from Height at 96 pixels per inch.
class TFont : public TPersistent {
  VCL_CLASS(TFont, TPersistent)
public:
  void Construct() override;  // MS Sans Serif, 8 points, clWindowText, default charset
  void Assign(TPersistent* source) override;

  const AnsiString& Name() const { return name_; }
  void SetName(const AnsiString& name);
  int Height() const { return height_; }
  void SetHeight(int height);
  int Size() const;
  void SetSize(int size);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Charset() const { return charset_; }
  void SetCharset(int charset);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch pitch);

  unsigned CodePage() const { return CharsetCodePage(charset_); }
  // Text in this font as the screen shows it (UTF-8 from the charset's code page).
  AnsiString ScreenText(const AnsiString& text) const;

  static constexpr int PixelsPerInch = 96;
  TNotifyEvent OnChange;

protected:
  void Changed();

private:
  AnsiString name_;
  int height_;
  TColor color_;
  int charset_;
  TFontStyles style_;
  TFontPitch pitch_;
};

}  // namespace vcl
