// The scripted answers of a test or demo: the lines of the file named by TAMBERLY_SCRIPT.
// Each kind of prompt reads the lines that begin with its own keyword, in order, each
// line once ("browse select C:\Data" gives the folder browser "select C:\Data"). The
// file is read on first use after start-up, after ResetScriptAnswers, and whenever
// TAMBERLY_SCRIPT names another file.
#pragma once
#include <optional>
#include <string>

#include "rtl/exceptions.h"

namespace win {

// A prompt that finds no usable answer in the script.
RTL_DECLARE_EXCEPTION(EScriptError, rtl::Exception);

// The rest of the next unread line beginning with keyword and a blank (or the keyword
// alone, which gives ""); nothing when no such line is left.
std::optional<std::string> TakeScriptAnswer(const std::string& keyword);
void ResetScriptAnswers();

// No display to show windows on: no DISPLAY, or TAMBERLY_HEADLESS=1.
bool Headless();

}  // namespace win
