// The machine's record of message boxes and its plain message box. Every message box
// a program shows is appended to the machine's "messages.log" as one line in UTF-8:
// the message, a tab, the answer. The plain box is the one of a program that links
// no forms (the loader): the message with an OK button, which needs no answer; it is
// recorded and written to standard error, where the person who started the program
// reads it.
#pragma once
#include <string>

namespace win {

// message in the current ANSI code page.
void RecordMessageBox(const std::string& message, const char* answer);
void ShowPlainMessage(const std::string& message);

}  // namespace win
