// An installation killed with SIGKILL at instants spread over its run: after each
// kill, the files that were there before are whole, the registry passes SQLite's
// integrity check, and a rerun installs the product. The instants come from a seed
// the test prints; TAMBERLY_KILL_SEED replays one.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "archive/cmp_TVornCompress.h"
#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
#include "support/routines_Registry.h"
#include "tests/common/local_servers.h"
#include "vcl/forms.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/ini_text.h"
#include "win/machine.h"
#include "win/processes.h"
#include "win/system_info.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKills = 100;
constexpr int kParts = 12;  // the product's data files, as in its definition
constexpr win::DWORD kRunDeadlineMs = 60000;
const std::string kProduct = "Kill Product";
const std::string kProductDir = "C:\\Program Files\\" + kProduct;
const std::string kSourceDir = "C:\\Product Source";
const std::string kSetupDir = "C:\\Setup";
const std::string kRecord = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kProduct;
const std::string kKeepKey = "\\Software\\Keep";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string PartName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "part%02d.dat", i);
  return name;
}

// Opens the machine at root as the current one.
void UseMachine(const std::string& root) {
  ::setenv("TAMBERLY_MACHINE", root.c_str(), 1);
  win::CloseMachine();
  win::CurrentMachine();
}

std::string Host(const std::string& path) {
  std::string host;
  EXPECT_TRUE(win::HostPathOf(path, host)) << path;
  return host;
}

// A copy of a machine root: large files (archives, programs), which no run writes
// in place, are linked, the rest copied.
void CopyMachine(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(entry.path(), from);
    if (entry.is_directory())
      fs::create_directories(target);
    else if (entry.file_size() > (1 << 20))
      fs::create_hard_link(entry.path(), target);
    else
      fs::copy_file(entry.path(), target);
  }
}

// "ok" when the database passes SQLite's integrity check, else what it reports.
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

struct Started {
  win::HANDLE process = nullptr;
  std::chrono::steady_clock::time_point start;
};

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

// Waits for the program to end (within the deadline); its exit code, or -1 when
// it had to be killed.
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

// Kills the program with SIGKILL once delay has passed since its start, unless it
// ended before.
void KillAt(Started& run, std::chrono::microseconds delay) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(run.start + delay - std::chrono::steady_clock::now());
  if (win::WaitForSingleObject(run.process, static_cast<win::DWORD>(std::max<long>(0, left.count()))) ==
      win::WAIT_TIMEOUT)
    win::TerminateProcess(run.process, 9);
  win::WaitForSingleObject(run.process, win::INFINITE);
  win::CloseHandle(run.process);
}

class KillTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* previous = ::getenv("TAMBERLY_MACHINE")) previousMachine_ = previous;
    seed_ = static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count());
    if (const char* replay = ::getenv("TAMBERLY_KILL_SEED")) seed_ = static_cast<unsigned>(std::stoul(replay));
    std::printf("kill test seed: %u (TAMBERLY_KILL_SEED=%u replays it)\n", seed_, seed_);
    std::fflush(stdout);
    // The programs run headless, as in the other whole-program tests of their own.
    if (const char* headless = ::getenv("TAMBERLY_HEADLESS")) previousHeadless_ = headless;
    ::setenv("TAMBERLY_HEADLESS", "1", 1);
    MakeBeforeMachine();
  }
  void TearDown() override {
    win::CloseMachine();
    ::setenv("TAMBERLY_HEADLESS", previousHeadless_.c_str(), 1);
    if (previousMachine_.empty())
      ::unsetenv("TAMBERLY_MACHINE");
    else
      ::setenv("TAMBERLY_MACHINE", previousMachine_.c_str(), 1);
  }

  fs::path Root(const std::string& name) const { return fs::path(work_.Path()) / name; }

  // The machine before the installation: the setup files (the program and its
  // archive), an older copy of one of the product's files, a file and a registry
  // value of the user's, and the product's sources with their contents.
  void MakeBeforeMachine() {
    const std::string root = Root("before");
    fs::create_directories(root);
    win::IniText ini;
    ini.Parse(win::BuiltInProfileText("nt4"));
    std::ofstream(root + "/machine.ini", std::ios::binary) << ini.Text();
    UseMachine(root);
    win::WriteProfileRegistry();
    ASSERT_TRUE(vcl::ForceDirectories(kSourceDir));
    ASSERT_TRUE(vcl::ForceDirectories(kSetupDir));
    ASSERT_TRUE(vcl::ForceDirectories(kProductDir));
    ASSERT_TRUE(vcl::ForceDirectories("C:\\Mine"));
    std::mt19937 random(7);
    for (int i = 0; i < kParts; ++i) {
      std::string content;
      for (int n = 0; n < 300000; ++n) content += static_cast<char>('a' + random() % (i + 2));
      std::ofstream(Host(kSourceDir + "\\" + PartName(i)), std::ios::binary) << content;
      product_[PartName(i)] = content;
    }
    fs::copy_file(KILL_INSTALL_PROGRAM, Host(kSetupDir + "\\setup.exe"));
    std::ofstream(Host(kProductDir + "\\" + PartName(0)), std::ios::binary) << "the old version";
    std::ofstream(Host("C:\\Mine\\letter.txt"), std::ios::binary) << "the user's letter";
    support::RegWriteString(support::hkLocalMachine, kKeepKey, "Kept", "the user's value");
    Compress();
    // The files there before, host path to content.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(Host("C:\\")))
      if (entry.is_regular_file()) before_[fs::relative(entry.path(), Host("C:\\")).string()] = Read(entry.path());
    win::CloseMachine();
  }

  // The product's archive, files.1 in the setup folder, as build mode leaves it: the
  // files of the program's definition with the same unique ids, in the same order.
  void Compress() {
    char module[win::MAX_PATH] = {};
    win::GetModuleFileName(nullptr, module, sizeof module);
    ::setenv("TAMBERLY_COMMAND_LINE", ("\"" + std::string(module) + "\" \"-s" + kSetupDir + "\"").c_str(), 1);
    win::TakeCommandLineFromParent();
    vcl::TForm* form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
    engine::TCustomInstall* driver = engine::TCustomInstall::Create(form);
    driver->SetName("Install1");
    driver->ParseCommandLine();
    driver->SourceDir = driver->SwitchValues[engine::swSourceDir];
    for (int i = 0; i < kParts; ++i) {
      engine::TCustomInstallFile* file = engine::TCustomInstallFile::CreateInContainer(
          engine::TInstallFile::StaticClass(), form, kSourceDir + "\\" + PartName(i), driver);
      ASSERT_EQ(file->UniqueID, i);
      file->AddToArchive = archive::lzcOnlyAdd;
      file->SetState(engine::ifsCompress);
    }
    vcl::Free(form);
  }

  std::string InstallCommand() const { return "\"" + kSetupDir + "\\setup.exe\" \"-s" + kSetupDir + "\""; }
  // Every file there before is whole: its old content, or the product's content
  // for a product file; a product file present is complete; the user's registry
  // value is intact and the database passes its check.
  void ExpectSound(const fs::path& root, const std::string& when) {
    win::CloseMachine();
    EXPECT_EQ(IntegrityCheck((root / "machine.db").string()), "ok") << when;
    UseMachine(root.string());
    EXPECT_EQ(support::RegReadString(support::hkLocalMachine, kKeepKey, "Kept", ""), "the user's value") << when;
    const fs::path drive = Host("C:\\");
    for (const auto& [relative, content] : before_) {
      const fs::path path = drive / relative;
      if (relative.rfind("Program Files/" + kProduct + "/", 0) == 0) continue;  // the product's, checked below
      EXPECT_TRUE(fs::exists(path) && Read(path) == content) << relative << " is not whole " << when;
    }
    const fs::path productDir = Host(kProductDir);
    if (!fs::exists(productDir)) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(productDir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("~vc", 0) == 0) continue;  // a killed extraction's own file
      auto known = product_.find(name);
      ASSERT_NE(known, product_.end()) << name << " in the product's folder " << when;
      const std::string content = Read(entry.path());
      EXPECT_TRUE(content == known->second || (name == PartName(0) && content == "the old version"))
          << name << " is partial (" << content.size() << " bytes) " << when;
    }
  }

  // The product is installed whole, with its record, and no temporary file is left.
  void ExpectInstalled(const std::string& when) {
    for (const auto& [name, content] : product_)
      EXPECT_TRUE(Read(Host(kProductDir + "\\" + name)) == content) << name << " is not whole " << when;
    // A rerun lists again the files a killed run had listed.
    EXPECT_GE(std::atoi(support::RegReadString(support::hkLocalMachine, kRecord + "\\Files", "Entries", "0").c_str()),
              kParts)
        << when;
    for (const std::string& dir : {kProductDir, kSetupDir})
      for (const fs::directory_entry& entry : fs::directory_iterator(Host(dir)))
        EXPECT_NE(entry.path().filename().string().rfind("~vc", 0), 0u) << entry.path() << " left " << when;
  }

  // A complete run of command in the machine at root: its duration.
  std::chrono::microseconds CompleteRun(const std::string& commandLine) {
    Started run = Start(commandLine);
    const int code = Finish(run);
    EXPECT_EQ(code, 0) << commandLine;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - run.start);
  }

  tests::TemporaryDirectory work_;
  std::string previousMachine_;
  std::string previousHeadless_ = "0";
  unsigned seed_ = 0;
  std::map<std::string, std::string> before_;   // drive-relative path: content
  std::map<std::string, std::string> product_;  // file name: content
};

TEST_F(KillTest, AKilledInstallationLosesNothingAndARerunCompletesIt) {
  // One whole installation: how long a run takes.
  CopyMachine(Root("before"), Root("whole"));
  UseMachine(Root("whole").string());
  const std::chrono::microseconds installTime = CompleteRun(InstallCommand());
  ExpectInstalled("after a whole installation");
  win::CloseMachine();
  fs::remove_all(Root("whole"));

  std::mt19937 random(seed_);
  for (int kill = 0; kill < kKills && !HasFatalFailure(); ++kill) {
    const std::chrono::microseconds delay(std::uniform_int_distribution<long>(0, installTime.count())(random));
    const std::string when = "after the installation was killed at " + std::to_string(delay.count()) + " us (kill " +
                             std::to_string(kill) + ", seed " + std::to_string(seed_) + ")";
    const fs::path root = Root("kill" + std::to_string(kill));
    CopyMachine(Root("before"), root);
    UseMachine(root.string());
    Started run = Start(InstallCommand());
    KillAt(run, delay);
    ExpectSound(root, when);
    CompleteRun(InstallCommand());
    ExpectInstalled(when + " and run again");
    win::CloseMachine();
    fs::remove_all(root);
  }
}

}  // namespace
