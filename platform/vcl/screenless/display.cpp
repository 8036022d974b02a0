// The screen of a program that shows no window of its own (the help launcher): every
// call does what the display does headless, so that the program carries neither the
// display nor FLTK. A program takes it by compiling this file in: its definitions
// come first, and the class library's display is then never linked.
#include "vcl/display.h"

namespace vcl::display {

bool Open() { return false; }
void Close() {}
bool Active() { return false; }
void FormShown(TCustomForm*) {}
void FormHidden(TCustomForm*) {}
void ControlDestroyed(TControl*) {}
void Invalidate(TControl*) {}
void Sync() {}
void Wait(double) {}
bool Capture(TCustomForm*, int&, int&, std::vector<uint8_t>&) { return false; }
// Asked only while the display is active, which it never is.
TSize TextExtent(const TLogFont&, const AnsiString&) { return {0, 0}; }
TSize ScreenSize() { return {0, 0}; }
void CursorChanged() {}

}  // namespace vcl::display
