// What the kill tests of the installation and of the uninstallation share: machines
// copied per round, programs started, killed with SIGKILL at instants drawn from a
// seed the test prints (TAMBERLY_KILL_SEED replays one), and the checks after a kill.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "win/types.h"

namespace tests {

// Opens the machine at root as the current one.
void UseMachine(const std::string& root);
// A new machine of the built-in profile at root, opened as the current one.
void MakeMachine(const std::string& root, const std::string& profile = "nt4");
std::string HostOf(const std::string& windowsPath);
// A copy of a machine root: large files (archives, programs), which no run writes
// in place, are linked, the rest copied.
void CopyMachine(const std::filesystem::path& from, const std::filesystem::path& to);
// The files of a machine's C: drive as they were: each small file's content; a large
// one, which CopyMachine links and no run writes in place, is whole while it is still
// the same file as in the machine the snapshot was taken in.
class DriveSnapshot {
public:
  // The current machine, whose root is root.
  void Take(const std::filesystem::path& root);
  // A failure for each file that is not whole in the current machine at root, except
  // those whose drive-relative path begins with skip.
  void ExpectWhole(const std::filesystem::path& root, const std::string& when, const std::string& skip = "") const;
  // A failure for each file or folder below the folder (a Windows path) in the
  // current machine at root that was not there, except the paths relative to the
  // folder in allowed.
  void ExpectNothingNew(const std::filesystem::path& root, const std::string& folder, const std::string& when,
                        const std::set<std::string>& allowed = {}) const;

private:
  std::filesystem::path root_, drive_;  // drive_: the drive's folder, relative to the root
  std::map<std::string, std::optional<std::string>> files_;
  std::set<std::string> folders_;
};
// "ok" when the database passes SQLite's integrity check, else what it reports.
std::string IntegrityCheck(const std::string& database);
// The archive files.1 of setupDir, as build mode leaves it: the sources in the order
// of their unique ids, from 0.
void CompressProduct(const std::string& setupDir, const std::vector<std::string>& sources);

struct Started {
  win::HANDLE process = nullptr;
  std::chrono::steady_clock::time_point start;
};
Started Start(const std::string& commandLine);
// Waits for the program to end (within a deadline); its exit code, or -1 when it had
// to be killed.
int Finish(Started& run);
// Kills the program with SIGKILL once delay has passed since its start, unless it
// ended before.
void KillAt(Started& run, std::chrono::microseconds delay);

class KillTestBase : public ::testing::Test {
protected:
  static constexpr int kKills = 100;

  void SetUp() override;
  void TearDown() override;
  std::filesystem::path Root(const std::string& name) const { return std::filesystem::path(work_.Path()) / name; }
  // A complete run of the command in the current machine: its duration.
  std::chrono::microseconds CompleteRun(const std::string& commandLine);
  // For each of the kills, an instant within runTime drawn from the seed, and a text
  // naming the round for the failures: round(delay, when).
  void ForEachKill(const std::string& what, std::chrono::microseconds runTime,
                   const std::function<void(std::chrono::microseconds, const std::string&)>& round);

  TemporaryDirectory work_;

private:
  std::string previousMachine_;
  std::string previousHeadless_ = "0";
  unsigned seed_ = 0;
};

}  // namespace tests
