// String resources of modules, loaded by number. The layer's built-in COMDLG32.DLL and
// SHELL32.DLL carry the strings the suite reads from them; like every built-in module
// they can be made missing by the profile.
#pragma once
#include "win/types.h"

namespace win {

// Copies the string of that id into buffer (at most size - 1 characters and a null) and
// returns its length; 0 (and an empty buffer) when the module has no such string or the
// handle is not a loaded module.
int LoadString(HMODULE module, UINT id, char* buffer, int size);

// Start-up and shutdown of the built-in modules that carry strings.
void StartStringResources();
void StopStringResources();

}  // namespace win
