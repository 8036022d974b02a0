// What a program asks Windows about the machine and about itself. A service that the
// profile's [Faults] section names fails as Windows would let it fail.
#pragma once
#include <string>

#include "win/types.h"

namespace win {

UINT GetWindowsDirectory(char* buffer, UINT size);  // "GetWindowsDirectory" fault
UINT GetSystemDirectory(char* buffer, UINT size);   // "GetSystemDirectory" fault
BOOL GetVersionEx(OSVERSIONINFO* info);             // "GetVersionEx" fault
LANGID GetUserDefaultLangID();
// hModule nullptr: the program's own file as a Windows path.
DWORD GetModuleFileName(HMODULE module, char* fileName, DWORD size);
// The Windows command line the program was started with: passed verbatim by the
// layer's process start, else made from the host arguments.
const char* GetCommandLine();
void TakeCommandLineFromParent();  // at start-up
int GetScreenWidth();
int GetScreenHeight();

}  // namespace win
