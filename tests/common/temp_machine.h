// A temporary emulated machine for one test: a fresh root named by TAMBERLY_MACHINE,
// made from a built-in profile with the settings the test adds, opened as the
// current machine, and closed and removed afterwards. Test programs using it link
// the win library.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win/disk_space.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/ini_text.h"
#include "win/machine.h"
#include "win/processes.h"
#include "win/registry.h"

namespace tests {

struct MachineSetting {
  std::string section, key, value;
};

class TempMachine {
public:
  explicit TempMachine(const std::string& profile = "win98", const std::vector<MachineSetting>& settings = {}) {
    std::string base = std::filesystem::temp_directory_path() / "tamberly-machine-XXXXXX";
    if (!::mkdtemp(base.data())) throw std::runtime_error("cannot create a temporary machine");
    root_ = base;
    win::IniText ini;
    ini.Parse(win::BuiltInProfileText(profile));
    for (const MachineSetting& s : settings) ini.Write(s.section, s.key, s.value);
    std::ofstream(root_ + "/machine.ini", std::ios::binary) << ini.Text();
    if (const char* old = ::getenv("TAMBERLY_MACHINE")) previous_ = old;
    ::setenv("TAMBERLY_MACHINE", root_.c_str(), 1);
    win::CloseMachine();
    win::CurrentMachine();
    // As `machine init` leaves it: the folder values in the registry, so that no
    // folder falls back to the current drive (in a test, the host's root).
    win::WriteProfileRegistry();
  }
  ~TempMachine() {
    win::CloseMachine();
    if (previous_)
      ::setenv("TAMBERLY_MACHINE", previous_->c_str(), 1);
    else
      ::unsetenv("TAMBERLY_MACHINE");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempMachine(const TempMachine&) = delete;
  TempMachine& operator=(const TempMachine&) = delete;

  const std::string& Root() const { return root_; }
  // The host path of a Windows path of the machine ("" when it maps nowhere).
  std::string Host(const std::string& winPath) const {
    std::string host;
    return win::HostPathOf(winPath, host) ? host : "";
  }

private:
  std::string root_;
  std::optional<std::string> previous_;
};

// A host file's whole content; "" when it cannot be read.
inline std::string HostText(const std::string& path) {
  std::string text;
  win::ReadHostFile(path, text);
  return text;
}

// Starts a command line of the current machine and waits for the program to end; its
// exit code (1 when it could not be started).
inline win::DWORD RunToEnd(const std::string& commandLine) {
  win::DWORD code = 1;
  if (!win::RunToExit(commandLine, code)) ADD_FAILURE() << "cannot start " << commandLine;
  return code;
}

// Fills the drive of winPath (one with a capacity) with that file, so that only leave
// bytes stay free.
inline void FillDrive(const std::string& winPath, int64_t leave) {
  std::string filler(static_cast<size_t>(win::DriveRoom(*win::CurrentMachine().FindDrive(winPath[0])) - leave), 'f');
  win::HANDLE h = win::CreateFile(winPath.c_str(), win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS, 0, nullptr);
  win::DWORD written = 0;
  ASSERT_TRUE(win::WriteFile(h, filler.data(), static_cast<win::DWORD>(filler.size()), &written, nullptr));
  win::CloseHandle(h);
}

// The loader's temporary copies of the installation program (TLDxxxx folders) in
// the host folder of the machine's TEMP.
inline int LoaderCopies(const std::string& hostTempFolder) {
  int copies = 0;
  for (const auto& entry : std::filesystem::directory_iterator(hostTempFolder))
    copies += entry.is_directory() && entry.path().filename().string().rfind("TLD", 0) == 0;
  return copies;
}

}  // namespace tests
