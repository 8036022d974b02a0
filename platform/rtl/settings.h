// Process-wide settings the emulated machine sets from its profile at start-up.
#pragma once

namespace rtl {

unsigned GetACP();   // the current ANSI code page (1252 until set)
unsigned GetOEMCP(); // the current OEM code page (437 until set)
void SetCodePages(unsigned ansi, unsigned oem);
bool IsDoubleByteCodePage(unsigned codePage);  // 932, 936, 949, 950
bool IsLeadByte(unsigned codePage, unsigned char c);
// A lead byte of the current ANSI code page; every double-byte page has them from 0x81 on.
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && IsLeadByte(GetACP(), c); }

// Windows' bias in minutes: UTC = local time + bias (0 until set).
int TimeZoneBias();
void SetTimeZoneBias(int minutes);

}  // namespace rtl
