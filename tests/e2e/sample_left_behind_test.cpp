// What the sample installation leaves when a run of it is killed: setup.exe started
// through `machine run` (or the continuation through `machine boot`) on the test's
// screen, where a page waits for its user, and killed there with every program it
// started; then a run or a boot that finishes the work, and the machine read.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/cmp_TInstall.h"
#include "support/cmp_TVornRegistry.h"
#include "support/routines_Registry.h"
#include "tests/common/local_servers.h"
#include "tests/common/wait_for.h"
#include "tests/e2e/sample_fixture.h"
#include "vcl/owned.h"
#include "vcl/string_list.h"
#include "win/machine.h"
#include "win/restart.h"

extern char** environ;

namespace {

using tests::HostText;
using tests::kDefaultAnswers;

namespace fs = std::filesystem;

const std::string kProgram = "C:\\Program Files\\Kelbonar 2000 Demo\\Kelbonar.exe";
const std::string kTemp = "C:\\WINDOWS\\TEMP";

class SampleLeftBehind : public tests::SampleMachine {
protected:
  // The pages wait on the test's screen.
  void SetUp() override {
    SampleMachine::SetUp();
    if (const char* headless = ::getenv("TAMBERLY_HEADLESS")) headless_ = headless;
    ::setenv("TAMBERLY_HEADLESS", "0", 1);
  }
  void TearDown() override {
    for (pid_t group : std::set<pid_t>(groups_)) Kill(group);
    ::setenv("TAMBERLY_HEADLESS", headless_.c_str(), 1);
    SampleMachine::TearDown();
  }

  // `machine ARGS` in a process group of its own, with no script: its pages wait
  // on the test's screen.
  pid_t StartMachine(const std::vector<std::string>& args) {
    ::unsetenv("TAMBERLY_SCRIPT");
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<std::string> words{MACHINE_PROGRAM};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, MACHINE_PROGRAM, nullptr, &attributes, argv.data(), environ), 0);
    posix_spawnattr_destroy(&attributes);
    groups_.insert(pid);
    return pid;
  }
  // Kills the group with SIGKILL and waits until none of it is left.
  void Kill(pid_t group) {
    ::killpg(group, SIGKILL);
    ::waitpid(group, nullptr, 0);
    EXPECT_TRUE(tests::WaitFor([&] { return ::killpg(group, 0) != 0; }, kRunDeadline));
    groups_.erase(group);
  }
  // Once the run has made its install record, just before its first page, where it
  // then waits.
  bool AtFirstPage() { return tests::WaitFor([&] { return InstallRecordExists(); }, kRunDeadline); }
  // Once the continuation holds its RunOnce value again and has done its unfinished
  // business: on its final page, where it then waits.
  bool AtFinalPage() {
    return tests::WaitFor([&] { return RunOnce().size() == 1 && Unfinished() == 0; }, kRunDeadline);
  }
  int Unfinished() {
    win::CloseMachine();
    vcl::Owned<support::TvornRegistry> registry = support::NewRegistry();
    if (!registry->OpenKeyReadOnly("\\SOFTWARE\\Tamberly\\Install\\Install0\\Unfinished")) return 0;
    vcl::Owned<vcl::TStringList> names(vcl::TStringList::Create());
    registry->GetValueNames(names.get());
    return names->Count();
  }

  std::set<std::string> TempEntries() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Host(kTemp))) names.insert(entry.path().filename().string());
    return names;
  }
  // The RunOnce values, as "name=command".
  std::vector<std::string> RunOnce() {
    win::CloseMachine();
    vcl::Owned<support::TvornRegistry> registry = support::NewRegistry();
    std::vector<std::string> values;
    if (!registry->OpenKeyReadOnly(engine::kRunOnceKey)) return values;
    vcl::Owned<vcl::TStringList> names(vcl::TStringList::Create());
    registry->GetValueNames(names.get());
    for (int i = 0; i < names->Count(); ++i) values.push_back(names->Get(i) + "=" + registry->ReadString(names->Get(i)));
    return values;
  }
  // Waits for the cleanup batches to leave TEMP as it was.
  void ExpectTempAsBefore(const std::set<std::string>& before, const std::string& when) {
    EXPECT_TRUE(tests::WaitFor([&] { return TempEntries() == before; }, kRunDeadline)) << when;
    for (const std::string& name : TempEntries())
      EXPECT_TRUE(before.count(name)) << name << " is left in TEMP " << when;
  }

  std::set<pid_t> groups_;
  std::string headless_ = "0";
};

// A run killed on its first page leaves its temporary copy and its install record; the
// next run takes the record over and removes the copy, and its own goes with its
// cleanup: TEMP holds nothing of either.
TEST_F(SampleLeftBehind, AKilledRunAndAWholeOneLeaveNothingInTemp) {
  BuildDistribution();
  const std::set<std::string> before = TempEntries();
  const pid_t killed = StartMachine({"run", layout_.Setup()});
  ASSERT_TRUE(AtFirstPage()) << Messages();
  Kill(killed);
  ASSERT_EQ(TemporaryCopies(), 1);
  ASSERT_TRUE(InstallRecordExists());

  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  ExpectTempAsBefore(before, "after a killed run and a whole one");
  EXPECT_EQ(Messages(), "");
}

// A second setup run while the first waits on its page takes neither its folder nor
// a file of it, though it takes over the record of the same setup file.
TEST_F(SampleLeftBehind, TwoSetupsAtOnceKeepEachOthersFolder) {
  BuildDistribution();
  const pid_t first = StartMachine({"run", layout_.Setup()});
  ASSERT_TRUE(AtFirstPage()) << Messages();
  std::set<std::string> folders;
  for (const std::string& name : TempEntries())
    if (name.rfind("TLD", 0) == 0) folders.insert(name);
  ASSERT_EQ(folders.size(), 1u);
  const std::string folder = Host(kTemp + "\\" + *folders.begin());
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.insert(entry.path().filename().string());

  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  EXPECT_TRUE(tests::WaitFor([&] { return TemporaryCopies() == 1; }, kRunDeadline)) << "the second run's copy goes";
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, files) << "the first run's copy is whole";
  EXPECT_EQ(::killpg(first, 0), 0) << "the first run still waits on its page";
}

// The continuation after the restart killed on its final page keeps its RunOnce
// value and the record: the next boot finishes it, and nothing of the upgrade is left.
TEST_F(SampleLeftBehind, AContinuationKilledIsFinishedByTheNextBoot) {
  BuildDistribution();
  const std::set<std::string> before = TempEntries();
  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  ExpectTempAsBefore(before, "after the installation");
  std::ofstream(Host(kProgram), std::ios::binary | std::ios::trunc) << "an older copy";
  // The product's program runs while the same version is installed again.
  win::HANDLE running = win::CreateFile(kProgram.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(running, win::INVALID_HANDLE_VALUE);
  ASSERT_TRUE(Start("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\nclick SelectDestinationForm.ProceedBtn\n"
                    "click SelectFolderForm.ProceedBtn\n"));
  ASSERT_TRUE(tests::WaitFor([&] { return !Running(LastProgramStarted()); }, kRunDeadline));
  win::CloseHandle(running);
  ASSERT_EQ(RunOnce().size(), 1u);
  ASSERT_GT(Unfinished(), 0);

  const pid_t boot = StartMachine({"boot"});
  ASSERT_TRUE(AtFinalPage()) << Messages();
  Kill(boot);
  EXPECT_TRUE(InstallRecordExists());
  EXPECT_EQ(RunOnce().size(), 1u) << "held again by the continuation";

  std::string output;
  EXPECT_EQ(Machine("boot", "click GoodInstallForm.FinishBtn\n", &output), 0) << output;
  EXPECT_TRUE(HostText(Host(kProgram)) == HostText(std::string(SAMPLE_FILES_DIR) + "/Kelbonar.exe"));
  EXPECT_FALSE(InstallRecordExists()) << output;
  EXPECT_EQ(RunOnce(), std::vector<std::string>{});
  ExpectTempAsBefore(before, "after the second boot");
  std::string again;
  EXPECT_EQ(Machine("boot", &again), 0);
  EXPECT_EQ(again, "") << "nothing is left for a third boot";
  EXPECT_EQ(Messages(), "");
}

}  // namespace
