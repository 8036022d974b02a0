/*
 * Sets up a product inside a temporary machine for each profile, the way the installation program
 * leaves it, and checks that uninstalling it and then restarting removes all of it. The product
 * has files, shortcut files, shared-DLL counts, a server and a registry value, all listed under
 * its Uninstall record, and the uninstaller sits beside its files. A second product is recorded
 * next to it. The test runs the real machine command twice: once to uninstall with scripted
 * answers, then once to boot. Only after the boot does it check what went, which counts dropped
 * and what stayed, because the uninstaller and its folder go only at the restart.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/routines_API.h"
#include "support/routines_ExpandPaths.h"
#include "tests/uninstaller/fixture.h"

using tests::kSharedDLLs;

namespace {

constexpr int HKLM = support::hkLocalMachine;
constexpr int HKCU = support::hkCurrentUser;
// Each record's key is this prefix followed by the product's display name.
const std::string kList = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Runs the real machine command in the test's machine; its exit status.
int Machine(const std::string& arguments) {
  // The shell's output is discarded, and WEXITSTATUS takes the command's own exit code out of the
  // status that std::system returns.
  return WEXITSTATUS(std::system((std::string(MACHINE_PROGRAM) + " " + arguments + " >/dev/null 2>&1").c_str()));
}

// A product as the installation program leaves it: its files, shortcut files and
// registry value, listed in its record, with the uninstaller beside the files.
class RoundTrip : public testing::TestWithParam<const char*> {
protected:
  // The parameter names the profile, "win98" or "nt4", that the temporary machine is built from.
  RoundTrip() : machine_(GetParam()) {}

  // Each file is created before it is recorded, and the values are numbered File1 upwards, so the
  // i-th path in the list becomes File(i+1).
  void RecordFiles(const std::string& record, const std::vector<std::string>& files) {
    for (size_t i = 0; i < files.size(); ++i) {
      MakeFile(files[i]);
      support::RegWriteString(HKLM, record + "\\Files", "File" + std::to_string(i + 1), files[i]);
    }
  }
  // The value is written under HKCU, and the record points at it through one fixed slot,
  // RegistryKey1, whose Root holds the HKCU number. A second call for the same record overwrites
  // that slot.
  void RecordRegistryValue(const std::string& record, const std::string& key, const std::string& name) {
    support::RegWriteString(HKCU, key, name, "x");
    support::RegWriteString(HKLM, record + "\\RegistryKeys\\RegistryKey1", "Key", key);
    support::RegWriteInteger(HKLM, record + "\\RegistryKeys\\RegistryKey1", "Root", HKCU);
    support::RegWriteString(HKLM, record + "\\RegistryKeys\\RegistryKey1\\Entries", name, "x");
  }
  // Creates the parent folders, then writes the content through the host path. It returns the
  // Windows path so that callers can record that same path.
  std::string MakeFile(const std::string& winPath, const std::string& content = "x") {
    vcl::ForceDirectories(vcl::ExtractFileDir(winPath));
    std::ofstream(machine_.Host(winPath), std::ios::binary) << content;
    return winPath;
  }

  tests::TempMachine machine_;
};

// Uninstalled through Add/Remove Programs and restarted, nothing of the product is
// left, the uninstaller and its folder included, while a second product stays.
TEST_P(RoundTrip, NothingOfTheProductIsLeftAfterTheRestart) {
  // The name holds two blanks and double quotes, so the raw command line must carry it through
  // unchanged for the record to be found.
  const std::string name = "Kelbonar  \"2000\" Demo", record = kList + name;
  // Every path below is built from this folder, so the test stops here if the folder differs.
  ASSERT_EQ(support::GetProgramFilesDir(), "C:\\Program Files");
  const std::string dir = support::GetProgramFilesDir() + "\\Kelbonar\\Demo";
  const std::string uninstaller = dir + "\\uninstall.exe";
  vcl::ForceDirectories(dir);
  // The real uninstaller binary is placed among the product's files, so the run has to remove
  // itself.
  std::filesystem::copy_file(UNINSTALL_PROGRAM, machine_.Host(uninstaller));
  support::RegWriteString(HKLM, record, "DisplayName", name);
  support::RegWriteString(HKLM, record, "UninstallString", "\"" + uninstaller + "\" " + name);
  // The server is a shell script that exits 0, and it is made executable so that the machine can
  // run it when the server is removed.
  const std::string server = MakeFile(dir + "\\srv.exe", "#!/bin/sh\nexit 0\n");
  ::chmod(machine_.Host(server).c_str(), 0755);
  support::RegWriteString(HKLM, record + "\\ActiveX", "File1", server + ";1");
  const std::string mine = support::GetSystemDir() + "\\mine.dll", shared = support::GetSystemDir() + "\\shared.dll";
  RecordFiles(record, {dir + "\\app.exe", dir + "\\bin\\deep.txt", mine, shared,
                       support::GetProgramsDir() + "\\Kelbonar Demo\\App.lnk", support::GetDesktopDir() + "\\App.lnk"});
  // mine.dll has a count of 1, which drops to nothing, so the scripted Yes removes it. shared.dll
  // has a count of 2, which only drops to 1.
  support::RegWriteInteger(HKLM, kSharedDLLs, mine, 1);
  support::RegWriteInteger(HKLM, kSharedDLLs, shared, 2);
  RecordRegistryValue(record, "\\Software\\Kelbonar\\Demo", "iDir");

  // The second product records a value with the same name under its own key, and that value must
  // survive.
  const std::string other = kList + "Other";
  const std::string otherFile = support::GetProgramFilesDir() + "\\Kelbonar\\Other\\b.txt";
  RecordFiles(other, {otherFile});
  RecordRegistryValue(other, "\\Software\\Kelbonar\\Other", "iDir");

  std::string script = machine_.Root() + "/answers.txt";
  // Start, then Yes for the server and for mine.dll: no other product uses them.
  std::ofstream(script) << "click Form1.StartBtn\nanswer Yes\nanswer Yes\n";
  ::setenv("TAMBERLY_SCRIPT", script.c_str(), 1);
  // The name is wrapped in single quotes for the shell; it holds double quotes but no single
  // quote.
  EXPECT_EQ(Machine("uninstall '" + name + "'"), 0);
  ::unsetenv("TAMBERLY_SCRIPT");
  EXPECT_FALSE(tests::KeyExists(record));
  EXPECT_FALSE(vcl::FileExists(server));
  // The uninstaller is still running here, so it is only scheduled for deletion.
  EXPECT_TRUE(vcl::FileExists(uninstaller));  // in use until the restart
  // The boot carries out the deletions that were scheduled at the restart.
  EXPECT_EQ(Machine("boot"), 0);

  // Each path must be gone both as a file and as a folder.
  for (const std::string& gone : {dir, support::GetProgramsDir() + "\\Kelbonar Demo", mine,
                                   support::GetDesktopDir() + "\\App.lnk"})
    EXPECT_FALSE(vcl::FileExists(gone) || vcl::DirectoryExists(gone)) << gone;
  EXPECT_FALSE(tests::KeyExists("\\Software\\Kelbonar\\Demo", HKCU));
  EXPECT_EQ(support::RegReadInteger(HKLM, kSharedDLLs, mine, -1), -1);
  EXPECT_TRUE(vcl::FileExists(shared));
  EXPECT_EQ(support::RegReadInteger(HKLM, kSharedDLLs, shared, -1), 1);
  EXPECT_TRUE(vcl::FileExists(otherFile));
  EXPECT_TRUE(tests::KeyExists(other + "\\Files"));
  EXPECT_EQ(support::RegReadString(HKCU, "\\Software\\Kelbonar\\Other", "iDir", ""), "x");
  // The shared Desktop and Programs folders must stay, even though shortcuts inside them were
  // removed.
  EXPECT_TRUE(vcl::DirectoryExists(support::GetDesktopDir()));
  EXPECT_TRUE(vcl::DirectoryExists(support::GetProgramsDir()));
}

// The generator turns each profile string into the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Profiles, RoundTrip, testing::Values("win98", "nt4"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
