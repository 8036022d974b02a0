// The plain message box on the screen: a small window of its own with the text and
// an OK button, drawn through Xlib. libX11 is opened when a box is shown, so that a
// program that shows none (the loader when all goes well) needs no X library.
#pragma once
#include <string>

namespace win {

// Shows text under title (both in codePage) and waits until Enter, Escape, a click
// on OK or the window manager's close ends it; with closeOnceShown it closes by
// itself once drawn. False, having shown nothing, when libX11, the display or a font
// cannot be opened.
bool ShowPlainWindow(const std::string& title, const std::string& text, unsigned codePage, bool closeOnceShown);

}  // namespace win
