/*
 * Helpers for the kill tests that keep an emulated machine under a root folder, which
 * TAMBERLY_MACHINE selects, and check it after a run is killed. A test builds a root with
 * MakeMachine, records its C: drive with DriveSnapshot::Take, clones it with CopyMachine and
 * selects the clone with UseMachine. Each run goes through Start, then either Finish or KillAt;
 * both close the process handle, so each Started value is used once. KillTestBase saves and
 * restores the environment it changes and draws the kill delays from a printed seed.
 */
#include "tests/e2e/kill_test_run.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <random>
#include <sstream>

#include "archive/cmp_TVornCompress.h"
#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
#include "vcl/forms.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/ini_text.h"
#include "win/machine.h"
#include "win/processes.h"
#include "win/registry.h"
#include "win/system_info.h"

namespace tests {

namespace fs = std::filesystem;

namespace {
constexpr win::DWORD kRunDeadlineMs = 60000;
// 1 << 20 is 1,048,576 bytes. Files above this are hard-linked by CopyMachine and have no stored
// content in a snapshot.
constexpr std::uintmax_t kLinkedSize = 1 << 20;  // larger files are linked between machine copies
}

// Closing and reopening makes later win:: calls act on the root just set; the tests call it again
// after each child run to reopen the machine.
void UseMachine(const std::string& root) {
  ::setenv("TAMBERLY_MACHINE", root.c_str(), 1);
  win::CloseMachine();
  win::CurrentMachine();
}

// machine.ini is written before UseMachine selects the root, and the profile's registry is then
// written into that machine.
void MakeMachine(const std::string& root, const std::string& profile) {
  fs::create_directories(root);
  win::IniText ini;
  ini.Parse(win::BuiltInProfileText(profile));
  std::ofstream(root + "/machine.ini", std::ios::binary) << ini.Text();
  UseMachine(root);
  win::WriteProfileRegistry();
}

// An unmappable path adds a test failure and returns an empty string.
std::string HostOf(const std::string& windowsPath) {
  std::string host;
  EXPECT_TRUE(win::HostPathOf(windowsPath, host)) << windowsPath;
  return host;
}

// Paths keep their place relative to the root. A hard-linked file shares its data with the
// original, and copy_file throws if the target already exists.
void CopyMachine(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory())
      fs::create_directories(target);
    else if (entry.file_size() > kLinkedSize)
      fs::create_hard_link(entry.path(), target);
    else
      fs::copy_file(entry.path(), target);
  }
}

// drive_ is kept relative to root, so root / drive_ locates the same drive in any copy made by
// CopyMachine.
void DriveSnapshot::Take(const fs::path& root) {
  root_ = root;
  const fs::path drive = HostOf("C:\\");
  drive_ = fs::relative(drive, root);
  files_.clear();
  folders_.clear();
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(drive))
    if (entry.is_regular_file())
      files_[fs::relative(entry.path(), drive).string()] =
          entry.file_size() > kLinkedSize ? std::nullopt : std::optional<std::string>(HostText(entry.path()));
    else if (entry.is_directory())
      folders_.insert(fs::relative(entry.path(), drive).string());
}

// Both new files and new folders are reported. allowed is matched against the path relative to
// folder, so "WININIT.BAK" excuses only that name directly inside it.
void DriveSnapshot::ExpectNothingNew(const fs::path& root, const std::string& folder, const std::string& when,
                                     const std::set<std::string>& allowed) const {
  const fs::path drive = root / drive_, host = HostOf(folder);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(host)) {
    const std::string relative = fs::relative(entry.path(), drive).string();
    const bool known = entry.is_directory() ? folders_.count(relative) > 0 : files_.count(relative) > 0;
    EXPECT_TRUE(known || allowed.count(fs::relative(entry.path(), host).string())) << relative << " is new " << when;
  }
}

// skip is a prefix of relative paths, such as "Program Files/Kill Product/". A file without stored
// content passes only while it is still the same file as in the snapshot's root; a missing one
// gives false through error.
void DriveSnapshot::ExpectWhole(const fs::path& root, const std::string& when, const std::string& skip) const {
  for (const auto& [relative, content] : files_) {
    if (!skip.empty() && relative.rfind(skip, 0) == 0) continue;
    const fs::path path = root / drive_ / relative;
    std::error_code error;
    const bool whole = content ? fs::exists(path) && HostText(path) == *content
                               : fs::equivalent(path, root_ / drive_ / relative, error);
    EXPECT_TRUE(whole) << relative << " is not whole " << when;
  }
}

std::string IntegrityCheck(const std::string& database) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::string error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return "cannot open: " + error;
  }
  std::string result;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW)
      result += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
  } else {
    result = sqlite3_errmsg(db);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return result;
}

// The command line is set as if the test program were setup.exe with -s setupDir, so the install
// component takes its source folder from that switch. Each created file must get the UniqueID
// equal to its index, which is why callers order sources. Freeing the form frees the components it
// owns.
void CompressProduct(const std::string& setupDir, const std::vector<std::string>& sources) {
  char module[win::MAX_PATH] = {};
  win::GetModuleFileName(nullptr, module, sizeof module);
  ::setenv("TAMBERLY_COMMAND_LINE", ("\"" + std::string(module) + "\" \"-s" + setupDir + "\"").c_str(), 1);
  win::TakeCommandLineFromParent();
  vcl::TForm* form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
  engine::TCustomInstall* driver = engine::TCustomInstall::Create(form);
  driver->SetName("Install1");
  driver->ParseCommandLine();
  driver->SourceDir = driver->SwitchValues[engine::swSourceDir];
  for (size_t i = 0; i < sources.size(); ++i) {
    engine::TCustomInstallFile* file = engine::TCustomInstallFile::CreateInContainer(
        engine::TInstallFile::StaticClass(), form, sources[i], driver);
    EXPECT_EQ(file->UniqueID, static_cast<int>(i)) << sources[i];
    file->AddToArchive = archive::lzcOnlyAdd;
    file->SetState(engine::ifsCompress);
  }
  vcl::Free(form);
}

// start is taken before the process is created, so kill delays are counted from just before
// launch.
Started Start(const std::string& commandLine) {
  win::PROCESS_INFORMATION pi;
  Started started;
  started.start = std::chrono::steady_clock::now();
  EXPECT_TRUE(win::CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, false, 0, nullptr, nullptr, nullptr,
                                 &pi))
      << commandLine;
  win::CloseHandle(pi.hThread);
  started.process = pi.hProcess;
  return started;
}

// Returns the exit code, or -1 once kRunDeadlineMs passes and the process is terminated.
int Finish(Started& run) {
  int code = -1;
  if (win::WaitForSingleObject(run.process, kRunDeadlineMs) == win::WAIT_OBJECT_0) {
    win::DWORD exitCode = 1;
    win::GetExitCodeProcess(run.process, &exitCode);
    code = static_cast<int>(exitCode);
  } else {
    win::TerminateProcess(run.process, 1);
    win::WaitForSingleObject(run.process, win::INFINITE);
  }
  win::CloseHandle(run.process);
  return code;
}

void KillAt(Started& run, std::chrono::microseconds delay) {
  // The wait is the part of delay still left. For example, a delay of 2,000,000 us with 500 ms
  // gone waits 1,500 ms; a delay already past waits 0 ms.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(run.start + delay - std::chrono::steady_clock::now());
  if (win::WaitForSingleObject(run.process, static_cast<win::DWORD>(std::max<long>(0, left.count()))) ==
      win::WAIT_TIMEOUT)
    win::TerminateProcess(run.process, 9);
  win::WaitForSingleObject(run.process, win::INFINITE);
  win::CloseHandle(run.process);
}

void KillTestBase::SetUp() {
  if (const char* previous = ::getenv("TAMBERLY_MACHINE")) previousMachine_ = previous;
  // The seed comes from the clock unless TAMBERLY_KILL_SEED replays it, and it is printed so that
  // a failing round can be rerun.
  seed_ = static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count());
  if (const char* replay = ::getenv("TAMBERLY_KILL_SEED")) seed_ = static_cast<unsigned>(std::stoul(replay));
  std::printf("kill test seed: %u (TAMBERLY_KILL_SEED=%u replays it)\n", seed_, seed_);
  std::fflush(stdout);
  // The programs run headless, as in the other whole-program tests of their own.
  if (const char* headless = ::getenv("TAMBERLY_HEADLESS")) previousHeadless_ = headless;
  ::setenv("TAMBERLY_HEADLESS", "1", 1);
}

void KillTestBase::TearDown() {
  win::CloseMachine();
  ::setenv("TAMBERLY_HEADLESS", previousHeadless_.c_str(), 1);
  if (previousMachine_.empty())
    ::unsetenv("TAMBERLY_MACHINE");
  else
    ::setenv("TAMBERLY_MACHINE", previousMachine_.c_str(), 1);
}

std::chrono::microseconds KillTestBase::CompleteRun(const std::string& commandLine) {
  Started run = Start(commandLine);
  const int code = Finish(run);
  EXPECT_EQ(code, 0) << commandLine;
  // The time includes the wait in Finish, which serves as the length of a whole run for
  // ForEachKill.
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - run.start);
}

void KillTestBase::ForEachKill(const std::string& what, std::chrono::microseconds runTime,
                               const std::function<void(std::chrono::microseconds, const std::string&)>& round) {
  std::mt19937 random(seed_);
  // Rounds stop early after a fatal failure.
  for (int kill = 0; kill < kKills && !HasFatalFailure(); ++kill) {
    // The delay is uniform over 0..runTime inclusive, and the same seed gives the same sequence of
    // delays.
    const std::chrono::microseconds delay(std::uniform_int_distribution<long>(0, runTime.count())(random));
    round(delay, "after " + what + " was killed at " + std::to_string(delay.count()) + " us (kill " +
                     std::to_string(kill) + ", seed " + std::to_string(seed_) + ")");
  }
}

}  // namespace tests
