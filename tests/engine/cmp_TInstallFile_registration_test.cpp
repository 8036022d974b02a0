/*
 * Tests how an install file records itself on the emulated machine once it is placed: the
 * help-file entry, the shared-DLL reference count, ActiveX server registration for libraries and
 * executables, and the lists in an uninstall record. Each test builds a file with Placed, which
 * names it F1, F2 and so on in creation order and creates its destination directory. It then calls
 * one registration method and reads the registry or the host filesystem back through Read, Host or
 * Lines. TearDown clears the two environment variables the ActiveX tests set, so a later test
 * starts without them.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/cmp_TInstallFile.h"
#include "rtl/strings.h"
#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "tests/engine/engine_fixture.h"
#include "vcl/sysutils_files.h"
#include "win/ole.h"

namespace {

using namespace engine;

// HKLM key holding one integer value per file path; the tests read it with -1 as the default, so
// -1 means no value exists under that path.
constexpr const char* kSharedDLLs = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// Uninstall record passed to WriteUninstallInfo; the tests expect the file lists in its subkeys
// ActiveX, Files and Files1.
constexpr const char* kRecord = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Product";

AnsiString Read(const AnsiString& key, const AnsiString& name) {
  return support::RegReadString(support::hkLocalMachine, key, name, "<none>");
}

// A file that cannot be opened yields an empty vector, because the first getline already fails.
std::vector<std::string> Lines(const std::string& hostPath) {
  std::ifstream in(hostPath);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// count_ belongs to each fixture instance and starts at 0, so the component names that error
// messages quote (F1, F3) are fixed by creation order within one test.
class RegistrationTest : public tests::EngineTest {
protected:
  // An install file whose destination is dir\name (the directory is made).
  TCustomInstallFile* Placed(const std::string& dir, const std::string& name, bool activeX = false) {
    // The form is the owner, so the file belongs to the fixture's form rather than to the test.
    TCustomInstallFile* file = TInstallFile::Create(Form);
    // Pre-increment makes the first file F1, which the expected messages in the ActiveX tests
    // name.
    file->SetName("F" + std::to_string(++count_));
    file->SetFileName(name);
    file->SetActiveX(activeX);
    file->SetFileType(iftNormal);  // keeps a server where the test puts it
    // Order matters: the file type is set before the destination, because the other file's tests
    // show that setting a type or a name can replace DestDir and DestDirType; clearing the type
    // then makes the literal dir the destination.
    file->SetDestDirType(nullptr);
    file->SetDestDir(dir);
    file->SetDestName(name);
    // Created through vcl on the emulated machine, so files written later through Host land inside
    // it.
    vcl::ForceDirectories(dir);
    return file;
  }
  // Maps an emulated Windows path to the real path under the test machine's root, so standard
  // streams can write files the engine will see.
  std::string Host(const std::string& path) { return Machine.Host(path); }
  // The environment is process-wide, so both variables are removed before the base fixture tears
  // down.
  void TearDown() override {
    ::unsetenv("REGISTER_MARKER");
    ::unsetenv("REGISTER_RESULT");
    tests::EngineTest::TearDown();
  }

  // Only Placed uses this counter; files made directly with TInstallFile::Create keep their own
  // names.
  int count_ = 0;
};

// The value name is the file name upper-cased, App.cnt becoming APP.CNT, and its data is the
// destination directory without the file name.
TEST_F(RegistrationTest, HelpFileIsListedByItsUpperCaseName) {
  TCustomInstallFile* file = Placed("C:\\Prod\\Help", "App.cnt");
  file->RegisterHelpFile();
  EXPECT_EQ(Read("\\SOFTWARE\\Microsoft\\Windows\\Help", "APP.CNT"), "C:\\Prod\\Help");
}

// The count goes under the full path unless the short path already has one. The test first checks
// the full-path case, then seeds a value under the short path for a second file.
TEST_F(RegistrationTest, SharedCountLivesUnderTheFullPathUnlessTheShortPathHasOne) {
  TCustomInstallFile* file = Placed("C:\\Program Files\\Common Files", "Shared Library.dll");
  std::filesystem::path host = Host("C:\\Program Files\\Common Files\\Shared Library.dll");
  // The file is created on disk so that ShortPathOf has an existing file to resolve.
  std::ofstream(host) << "x";
  AnsiString full = file->GetFullDestPath();
  AnsiString shortPath = support::ShortPathOf(full);
  // Both "Program Files" and "Shared Library.dll" are long names, so the short form must differ;
  // if it did not, the two keys could not be told apart.
  ASSERT_NE(shortPath, full);

  // The first increment creates the value at 1 under the full path and the second raises it to 2.
  // Nothing appears under the short path.
  EXPECT_TRUE(file->IncrementSharedDLLCount());
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, full, -1), 1);
  file->IncrementSharedDLLCount();
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, full, -1), 2);
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, shortPath, -1), -1);

  // Another installer keeps its count under the short path: that one is raised.
  TCustomInstallFile* other = Placed("C:\\Program Files\\Common Files", "Other Library.dll");
  std::ofstream(Host("C:\\Program Files\\Common Files\\Other Library.dll")) << "x";
  AnsiString otherShort = support::ShortPathOf(other->GetFullDestPath());
  // Seeds 3 under the short path. The increment then gives 4 there and creates no value under the
  // full path.
  support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, otherShort, 3);
  other->IncrementSharedDLLCount();
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, otherShort, -1), 4);
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, other->GetFullDestPath(), -1), -1);
}

// Registration has to leave OLE uninitialised and the current directory where it found it, both
// when the registration succeeds and when it throws.
TEST_F(RegistrationTest, InProcessServerRegistersWithOleInitialised) {
  TCustomInstallFile* file = Placed("C:\\Prod", "server.ocx", true);
  std::filesystem::copy_file(TEST_SERVER_PATH, Host("C:\\Prod\\server.ocx"));
  // The test expects the file named by REGISTER_MARKER to exist after RegisterActiveX returns.
  std::string marker = Machine.Root() + "/registered";
  ::setenv("REGISTER_MARKER", marker.c_str(), 1);
  // A known current directory lets the test check that each call restores it.
  vcl::SetCurrentDir("C:\\");
  file->RegisterActiveX();
  EXPECT_TRUE(std::filesystem::exists(marker));
  // A count of 0 means every OLE initialisation made for the call was balanced before it returned.
  EXPECT_EQ(win::OleInitCount(), 0);
  EXPECT_EQ(vcl::GetCurrentDir(), "C:\\");

  ::setenv("REGISTER_RESULT", "5", 1);
  // With REGISTER_RESULT set to 5, the call is expected to throw IECustomInstallFile. Its message
  // quotes the path, the entry point's return value 5 and the component name F1.
  try {
    file->RegisterActiveX();
    // Reached only if no exception was thrown.
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    EXPECT_EQ(e.Message(),
              "Could not register the ActiveX component, C:\\Prod\\server.ocx, because the DllRegisterServer function "
              "returned a value of 5. The file component is F1");
  }
  EXPECT_EQ(win::OleInitCount(), 0);
  EXPECT_EQ(vcl::GetCurrentDir(), "C:\\");
}

// Missing .dll and .exe files both fail with IECustomInstallFile. Placed numbers these files F1
// and F2, so the text file is F3 in the message.
TEST_F(RegistrationTest, ServerThatCannotBeRegistered) {
  TCustomInstallFile* missing = Placed("C:\\Prod", "gone.dll");
  EXPECT_THROW(missing->RegisterActiveX(), IECustomInstallFile);
  TCustomInstallFile* exe = Placed("C:\\Prod", "gone.exe");
  EXPECT_THROW(exe->RegisterActiveX(), IECustomInstallFile);

  TCustomInstallFile* notALibrary = Placed("C:\\Prod", "text.dll");
  std::ofstream(Host("C:\\Prod\\text.dll")) << "not a library";
  try {
    notALibrary->RegisterActiveX();
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    // Only the prefix is compared, by requiring find to return 0, because the message ends with
    // the GetLastError value, which this test does not fix.
    EXPECT_EQ(e.Message().find("Could not register the ActiveX component, C:\\Prod\\text.dll, because the "
                               "LoadLibrary(C:\\Prod\\text.dll) procedure returned a value of 0. The file component "
                               "is F3. The following value is the value of the GetLastError function: "),
              0u)
        << e.Message();
  }
  // OLE must be balanced even when the load fails.
  EXPECT_EQ(win::OleInitCount(), 0);

  // Made without Placed and with its destination type cleared, so nothing supplies a destination
  // directory and the call is refused before any load.
  TCustomInstallFile* blank = TInstallFile::Create(Form);
  blank->SetName("Blank");
  blank->SetDestDirType(nullptr);
  try {
    blank->RegisterActiveX();
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    EXPECT_EQ(e.Message(),
              "Cannot compress,copy, or install the following file because it's destination directory is blank. "
              "File is :Blank");
  }
}

// An executable server is started rather than loaded. The test expects one start in start.log,
// beginning with "hidden" and a tab, with the path quoted because of the blank in "My Dir".
TEST_F(RegistrationTest, ExeServerIsStartedHiddenWithItsPathQuoted) {
  TCustomInstallFile* file = Placed("C:\\Prod\\My Dir", "server.exe");
  std::string host = Host("C:\\Prod\\My Dir\\server.exe");
  // A shell script that exits with 0 is written and marked executable, so it can be started and
  // the registration succeeds.
  std::ofstream(host) << "#!/bin/sh\nexit 0\n";
  ::chmod(host.c_str(), 0755);
  file->RegisterActiveX();
  std::vector<std::string> starts = Lines(Machine.Root() + "/start.log");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].substr(0, 7), "hidden\t");
  // The quoted path must be followed directly by /REGSERVER; the log line is printed if the match
  // fails.
  EXPECT_NE(starts[0].find("\t\"C:\\Prod\\My Dir\\server.exe\" /REGSERVER"), std::string::npos) << starts[0];
}

// Servers go to the ActiveX subkey as "path;flag", with 1 for the .exe and 0 for the .ocx. Other
// files go to Files as bare paths. Each subkey numbers its values File1, File2 and keeps the count
// in Entries.
TEST_F(RegistrationTest, UninstallEntriesForServersAndFiles) {
  struct Case {
    std::string name;
    bool activeX;
    std::string subkey;
    std::string line;
  };
  // The .hlp case has help registration on by name; it still lands in Files like the text file.
  const Case cases[] = {
      {"srv.exe", true, "ActiveX", "C:\\Prod\\srv.exe;1"},
      {"srv.ocx", true, "ActiveX", "C:\\Prod\\srv.ocx;0"},
      {"readme.txt", false, "Files", "C:\\Prod\\readme.txt"},
      {"help.hlp", false, "Files", "C:\\Prod\\help.hlp"},
  };
  for (const Case& c : cases) {
    Placed("C:\\Prod", c.name, c.activeX)->WriteUninstallInfo(kRecord);
  }
  const std::string k = kRecord;
  EXPECT_EQ(Read(k + "\\ActiveX", "File1"), cases[0].line);
  EXPECT_EQ(Read(k + "\\ActiveX", "File2"), cases[1].line);
  EXPECT_EQ(Read(k + "\\ActiveX", "Entries"), "2");
  EXPECT_EQ(Read(k + "\\Files", "File1"), cases[2].line);
  EXPECT_EQ(Read(k + "\\Files", "File2"), cases[3].line);
  EXPECT_EQ(Read(k + "\\Files", "Entries"), "2");
  EXPECT_EQ(Read(k + "\\Files", "File3"), "<none>");  // servers are not listed as files

  // A count that is not a number sends the next path to Files1.
  support::RegWriteString(support::hkLocalMachine, k + "\\Files", "Entries", "many");
  // With Entries set to "many", the next path starts a new subkey: File1 in Files1 with Entries
  // "1".
  Placed("C:\\Prod", "late.txt")->WriteUninstallInfo(kRecord);
  EXPECT_EQ(Read(k + "\\Files1", "File1"), "C:\\Prod\\late.txt");
  EXPECT_EQ(Read(k + "\\Files1", "Entries"), "1");
  // The bad count in Files is left as it was, not rewritten.
  EXPECT_EQ(Read(k + "\\Files", "Entries"), "many");
}

}  // namespace
