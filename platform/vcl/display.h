// The screen that shows the forms. With a display (win::Headless() false) FLTK
// realises the controls of every shown form as windows and widgets, paints the
// painting controls through their canvases and measures text with the real fonts;
// headless, every call here does nothing and Active() is false. FLTK is seen by
// display.cpp alone. Input from the screen never runs a handler inside FLTK: a
// widget's callback posts a message to the application, whose loop delivers it.
#pragma once
#include <cstdint>
#include <vector>

#include "vcl/canvas.h"

namespace vcl {
class TControl;
class TCustomForm;
}  // namespace vcl

namespace vcl::display {

// Opens the display unless headless; false when there is none.
bool Open();
void Close();
bool Active();

// A form shown or hidden, a control about to go.
void FormShown(TCustomForm* form);
void FormHidden(TCustomForm* form);
void ControlDestroyed(TControl* control);
// Asks for the control to be painted again.
void Invalidate(TControl* control);
// Brings every shown control's widget up to date with the control.
void Sync();
// Delivers the screen's pending events, waiting up to seconds for one.
void Wait(double seconds);
// The form's pixels as the screen shows them: rows of RGB bytes; false headless.
bool Capture(TCustomForm* form, int& width, int& height, std::vector<uint8_t>& rgb);
// The text's size in the font as the screen draws it.
TSize TextExtent(const TLogFont& font, const AnsiString& utf8);
// The size of the screen the display shows.
TSize ScreenSize();
// A cursor changed: every shown form's window shows the screen's cursor, or where
// that is crDefault the form's own, at once, though the loop may not run for a while.
void CursorChanged();

}  // namespace vcl::display
