// The Windows Help engine. Every request is appended to help.log at the machine root,
// one line: the command's name, the help file and the data, separated by tabs, then
// "\towner " and the owner's window text when the owner is a window, and "\tfailed"
// when the call fails (bytes below 32 in the texts are written as #nn).
// A request other than HELP_QUIT starts the viewer that machine.ini names in
// [Help] Viewer (a Windows path), with the command line
//   "<viewer>" <command name> "<help file>" "<data>"
// (a double quote inside a quoted argument written twice) and fails when the viewer does not start. The profile's [Faults] WinHelp switch makes
// every call fail.
#pragma once
#include <cstdint>

#include "win/types.h"

namespace win {

constexpr UINT HELP_CONTEXT = 0x1;
constexpr UINT HELP_QUIT = 0x2;
constexpr UINT HELP_CONTENTS = 0x3;
constexpr UINT HELP_FINDER = 0xB;
constexpr UINT HELP_COMMAND = 0x102;

// data is a number, or for HELP_COMMAND the address of a null-terminated macro text.
BOOL WinHelp(HWND owner, const char* helpFile, UINT command, uintptr_t data);

}  // namespace win
