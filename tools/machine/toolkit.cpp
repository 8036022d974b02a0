/*
 * Sets up the toolkit on the current machine in a fixed order. It creates the folder, keeping one
 * that already exists, and copies each build program into it under its toolkit name, replacing
 * earlier copies. It then creates an empty marker file and writes the library search path and root
 * folder registry values. Any failure throws rtl::Exception and stops the remaining steps, so the
 * steps before it stay done.
 */
#include "tools/machine/toolkit.h"

#include "engine/routines_InstallState.h"
#include "rtl/exceptions.h"
#include "win/files.h"
#include "win/last_error.h"
#include "win/paths.h"
#include "win/registry.h"

namespace machine_tool {

namespace {

// The programs of this build tree (their host paths come from the build) and the
// names they have in the toolkit folder.
struct ToolkitProgram {
  const char* hostPath;
  const char* name;
};
constexpr ToolkitProgram kPrograms[] = {
    {TAMBERLY_LOADER_PROGRAM, "TamberlyLoadProgram.exe"},
    {TAMBERLY_UNINSTALL_PROGRAM, "uninstall.exe"},
    {TAMBERLY_HELP_LAUNCHER_PROGRAM, "Morrow.exe"},
};

// Reads GetLastError, so it has to be called right after the Windows call that failed.
[[noreturn]] void Fail(const std::string& what) {
  throw rtl::Exception(what + ": " + win::SysErrorMessage(win::GetLastError()));
}

void WriteString(win::HKEY root, const char* key, const char* name, const std::string& value) {
  win::HKEY handle = nullptr;
  win::LONG result = win::RegCreateKeyEx(root, key, 0, nullptr, 0, win::KEY_WRITE, nullptr, &handle, nullptr);
  // The value is written only if the key was opened or created. Its size counts the terminating
  // NUL, and an error code from either call becomes the exception's message.
  if (result == 0) {
    result = win::RegSetValueEx(handle, name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(value.c_str()),
                                static_cast<win::DWORD>(value.size() + 1));
    win::RegCloseKey(handle);
  }
  if (result != 0) throw rtl::Exception("cannot write " + std::string(key) + "\\" + name + ": " + win::SysErrorMessage(result));
}

}  // namespace

void InstallToolkit() {
  const std::string dir = kToolkitDirectory;
  if (!win::CreateDirectory(dir.c_str(), nullptr) && win::GetLastError() != win::ERROR_ALREADY_EXISTS)
    Fail("cannot create " + dir);
  for (const ToolkitProgram& program : kPrograms) {
    const std::string source = win::WindowsPathOfHost(program.hostPath);
    const std::string target = dir + "\\" + program.name;
    // An empty source means the host path has no Windows path. Passing FALSE lets CopyFile
    // overwrite an existing target.
    if (source.empty() || !win::CopyFile(source.c_str(), target.c_str(), win::FALSE))
      Fail("cannot copy " + std::string(program.hostPath) + " to " + target);
  }
  const std::string marker = dir + "\\" + engine::kToolkitMarkerFile;
  // CREATE_ALWAYS empties any existing marker file, and the handle is closed at once, leaving the
  // file empty.
  win::HANDLE file = win::CreateFile(marker.c_str(), win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS,
                                     win::FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == win::INVALID_HANDLE_VALUE) Fail("cannot create " + marker);
  win::CloseHandle(file);
  // The keys are written from the root, without their leading backslash.
  WriteString(win::HKEY_CURRENT_USER, engine::kEnvironmentLibraryKey + 1, "Search Path",
              std::string(engine::kEnvironmentRootMacros[0]) + "\\Lib;" + dir);
  WriteString(win::HKEY_LOCAL_MACHINE, engine::kEnvironmentKey + 1, "RootDir",
              "C:\\Program Files\\Tamberly Component Designer");
}

}  // namespace machine_tool
