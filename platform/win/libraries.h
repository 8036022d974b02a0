// Loading libraries by name. A library is either a built-in module, registered by
// the layer that implements it (WININET.DLL by inet) while that layer runs, or a host
// shared object lying inside the machine, opened with dlopen. A module handle is
// counted: every LoadLibrary of the same module returns the same handle, and the
// module is released when FreeLibrary has been called as often.
//
// For tests the profile's [Faults] section makes modules missing by file name:
// MissingModule.WININET.DLL=1 makes LoadLibrary fail as for a missing file, and
// MissingExport.WININET.DLL.InternetOpenA=1 (an ordinal: MissingExport.IDAPI32.DLL.#5=1)
// makes GetProcAddress fail for that entry point alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

namespace win {

using FARPROC = void (*)();

// An ordinal as GetProcAddress takes it in place of a name, and the test for one.
inline const char* MAKEINTRESOURCE(WORD ordinal) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(ordinal));
}
inline bool IS_INTRESOURCE(const char* name) { return reinterpret_cast<uintptr_t>(name) <= 0xFFFF; }

struct BuiltInExport {
  const char* name;  // nullptr for an export by ordinal only
  WORD ordinal;      // 0 for an export by name only
  FARPROC function;
};

// The export of a function by name (and ordinal).
template <class F>
BuiltInExport Export(const char* name, F* function, WORD ordinal = 0) {
  return {name, ordinal, reinterpret_cast<FARPROC>(function)};
}

// Registers a built-in module under its file name ("WININET.DLL"); a layer does so at
// start-up and unregisters at shutdown, which also invalidates the module's handles.
void RegisterBuiltInModule(const std::string& fileName, std::vector<BuiltInExport> exports);
void UnregisterBuiltInModule(const std::string& fileName);

// A built-in module by its file name, in any case, with or without ".DLL" and a
// directory; otherwise the file at that Windows path (a bare name is looked for in the
// current, system and Windows directories; ".DLL" is added to a name without an
// extension, a final "." stands for none). Fails with ERROR_MOD_NOT_FOUND, or
// ERROR_BAD_EXE_FORMAT for a file that is not a loadable shared object.
HMODULE LoadLibrary(const char* fileName);
BOOL FreeLibrary(HMODULE module);
// An entry point by name (exact case) or by MAKEINTRESOURCE(ordinal); ERROR_PROC_NOT_FOUND
// when the module has none, ERROR_INVALID_HANDLE for a handle that is not loaded.
FARPROC GetProcAddress(HMODULE module, const char* procName);
// The upper-case file name a loaded module was found under ("SHELL32.DLL"); "" for a
// handle that is not loaded.
std::string ModuleFileNameOf(HMODULE module);

// Start-up and shutdown of the loader's table; shutdown releases every module still loaded.
void StartLibraries();
void StopLibraries();

}  // namespace win
