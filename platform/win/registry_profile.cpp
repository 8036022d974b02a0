// The registry of a new machine: what Windows itself keeps about the folders and the
// version of the profile.
#include <string>
#include <utility>
#include <vector>

#include "rtl/exceptions.h"
#include "win/machine.h"
#include "win/registry.h"

namespace win {

namespace {

using Strings = std::vector<std::pair<const char*, std::string>>;

// Creates or opens the key at path with full access and sets each pair as REG_SZ; a key that
// cannot be created throws EMachineError.
void WriteStrings(HKEY root, const char* path, const Strings& values) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                     nullptr) != ERROR_SUCCESS)
    throw EMachineError(std::string("cannot create the registry key ") + path);
  for (const auto& [name, text] : values)
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

}  // namespace

void WriteProfileRegistry() {
  const Profile& p = CurrentMachine().GetProfile();
  const Folders& f = p.folders;
  // Major 4 and minor 10 give "4.10".
  std::string number = std::to_string(p.majorVersion) + "." + std::to_string(p.minorVersion);
  // The shell folders are written on either platform; only the version keys depend on platformId.
  WriteStrings(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
               {{"Desktop", f.desktop},
                {"Programs", f.programs},
                {"Start Menu", f.startMenu},
                {"Startup", f.startup},
                {"Fonts", f.fonts}});
  // Shared by both branches: NT writes it as is, the other platforms with VersionNumber added.
  Strings current = {{"ProgramFilesDir", f.programFiles},
                     {"CommonFilesDir", f.commonFiles},
                     {"SystemRoot", f.windows},
                     {"RegisteredOwner", p.userName}};
  if (p.platformId == VER_PLATFORM_WIN32_NT) {
    // NT keeps its version under the Windows NT key instead, as CurrentVersion, CurrentBuildNumber
    // and CSDVersion.
    WriteStrings(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", current);
    WriteStrings(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion",
                 {{"CurrentVersion", number},
                  {"CurrentBuildNumber", std::to_string(p.buildNumber)},
                  {"CSDVersion", p.csdVersion},
                  {"SystemRoot", f.windows},
                  {"RegisteredOwner", p.userName}});
    // An empty list only makes sure the key exists.
    WriteStrings(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", {});
  } else {
    // With version "4.10" and build 2222, VersionNumber becomes "4.10.2222".
    current.push_back({"VersionNumber", number + "." + std::to_string(p.buildNumber)});
    WriteStrings(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", current);
  }
}

}  // namespace win
