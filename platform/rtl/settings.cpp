#include "rtl/settings.h"

namespace rtl {

namespace {
// Plain values, constant-initialised: set by the machine from its profile.
unsigned ansiCodePage = 1252;
unsigned oemCodePage = 437;
int timeZoneBias = 0;
}  // namespace

unsigned GetACP() { return ansiCodePage; }
unsigned GetOEMCP() { return oemCodePage; }

void SetCodePages(unsigned ansi, unsigned oem) {
  ansiCodePage = ansi;
  oemCodePage = oem;
}

bool IsDoubleByteCodePage(unsigned codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

bool IsLeadByte(unsigned codePage, unsigned char c) {
  switch (codePage) {
    case 932:  // Shift JIS leaves A1..DF to single-byte katakana
      return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950:
      return c >= 0x81 && c <= 0xFE;
    default:
      return false;
  }
}

int TimeZoneBias() { return timeZoneBias; }
void SetTimeZoneBias(int minutes) { timeZoneBias = minutes; }

}  // namespace rtl
