// Process-wide settings the emulated machine sets from its profile at start-up.
#pragma once

namespace rtl {

unsigned GetACP();   // the current ANSI code page (1252 until set)
unsigned GetOEMCP(); // the current OEM code page (437 until set)
void SetCodePages(unsigned ansi, unsigned oem);
bool IsDoubleByteCodePage(unsigned codePage);  // 932, 936, 949, 950
bool IsLeadByte(unsigned char c);  // a lead byte of the current ANSI code page
bool IsLeadByte(unsigned codePage, unsigned char c);

// Windows' bias in minutes: UTC = local time + bias (0 until set).
int TimeZoneBias();
void SetTimeZoneBias(int minutes);

}  // namespace rtl
