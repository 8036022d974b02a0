// The machine's record of message boxes and its plain message box. Every message box
// a program shows is appended to the machine's "messages.log" as one line in UTF-8:
// the message, a tab, the answer. The plain box is the one of a program that links
// no forms or shows none (the loader, the help launcher): the message with an OK
// button, which needs no answer. With a display it is a window of its own
// (win/plain_window.h) titled as the forms title theirs unless a title is given, by
// the program's file name; headless, or when no window can be shown, the message
// goes to standard error. It is recorded once closed.
#pragma once
#include <string>

namespace win {

// The title a program's windows have until it sets one: its file name without the
// extension.
std::string ProgramTitle();
// message in codePage, the one it is shown in.
void RecordMessageBox(const std::string& message, unsigned codePage, const char* answer);
void ShowPlainMessage(const std::string& message, const std::string& title = ProgramTitle());

}  // namespace win
