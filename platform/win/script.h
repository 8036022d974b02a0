// The scripted answers of a test or demo: the lines of the file named by TAMBERLY_SCRIPT,
// one reader for every prompt, with and without a display. Each line begins with a
// keyword: the prompts' answers "answer BUTTON" (message boxes), "input TEXT" (the
// input prompt), "browse ..." (the folder browser) and "disk N" (a disk prompt), and
// the actions on shown forms "click FORM.CONTROL", "set FORM.CONTROL TEXT",
// "select FORM.CONTROL ITEM" and "screenshot NAME", which the message loop carries out
// in order whenever it has nothing else to do, and "during ACTION", one of those
// carried out in its turn while the program works (vcl/script_actions.h). Each prompt reads the lines of its own
// keyword in order, each line once. The file is read on first use after start-up,
// after ResetScriptAnswers, and whenever TAMBERLY_SCRIPT names another file; a missing
// file or a line with another keyword is an EScriptError naming the file.
#pragma once
#include <optional>
#include <string>

#include "rtl/exceptions.h"

namespace win {

// A script that cannot be carried out, or a prompt that finds no usable answer in it.
RTL_DECLARE_EXCEPTION(EScriptError, rtl::Exception);

// The rest of the next unread line beginning with keyword and a blank (or the keyword
// alone, which gives ""); nothing when no such line is left or there is no script.
std::optional<std::string> TakeScriptAnswer(const std::string& keyword);

// The next unread action line (click, set, select, screenshot, during), whole;
// nothing when none is left. Next leaves it unread.
std::optional<std::string> NextScriptAction();
std::optional<std::string> TakeScriptAction();

// The script file's name as TAMBERLY_SCRIPT gives it ("" without a script).
std::string ScriptPath();
void ResetScriptAnswers();

// The answer "disk N" to a disk prompt for drive: the medium number. A later change
// of the drives puts that medium into the drive; nothing when no answer is left.
std::optional<int> TakeScriptedDisk(const std::string& drive);

// No display to show windows on: no DISPLAY, or TAMBERLY_HEADLESS=1.
bool Headless();

}  // namespace win
