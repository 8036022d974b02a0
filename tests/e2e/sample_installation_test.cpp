// The sample installation as its maker and its user meet it: KelboProj builds the
// Kelbonar 2000 Demo distribution from BUILD.INF on a fresh machine, and setup.exe,
// started through `machine run`, installs it through the wizard answered by a script;
// then the machine is read: files, shortcuts, the registry value and the uninstall record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/routines_Registry.h"
#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "tests/common/trickling_server.h"
#include "tests/e2e/sample_fixture.h"
#include "vcl/png_file.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/machine.h"

namespace {

using tests::HostText;
using tests::kDefaultAnswers;
using tests::SampleFiles;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

namespace fs = std::filesystem;

// The dynamic loader's own account (LD_DEBUG=files, a file a process) of the programs
// started while it lives and the shared objects each loaded.
class LoaderTrace {
public:
  LoaderTrace() {
    ::setenv("LD_DEBUG", "files", 1);
    ::setenv("LD_DEBUG_OUTPUT", (dir_.Path() + "/trace").c_str(), 1);
  }
  ~LoaderTrace() {
    ::unsetenv("LD_DEBUG");
    ::unsetenv("LD_DEBUG_OUTPUT");
  }
  LoaderTrace(const LoaderTrace&) = delete;
  LoaderTrace& operator=(const LoaderTrace&) = delete;

  // The host paths of the programs that ran, of those only that loaded the shared
  // object of that soname when one is given (linked or opened at run time).
  std::vector<std::string> Programs(const std::string& soname = "") const {
    std::vector<std::string> programs;
    const std::string start = "initialize program: ";
    for (const auto& entry : fs::directory_iterator(dir_.Path())) {
      const std::string trace = HostText(entry.path().string());
      const size_t at = trace.find(start);
      if (at == std::string::npos || (!soname.empty() && trace.find("file=" + soname + " [") == std::string::npos))
        continue;
      programs.push_back(trace.substr(at + start.size(), trace.find('\n', at) - at - start.size()));
    }
    return programs;
  }

private:
  tests::TemporaryDirectory dir_;
};

constexpr char kLibcurl[] = "libcurl.so.4";
// The host path of the installation program as setup.exe starts it: its copy in a
// folder of its own under the temporary folder.
constexpr char kInstallationProgram[] = ".*/TEMP/[^/]+/KelboProj\\.exe";

const std::string kProductDir = "C:\\Program Files\\Kelbonar 2000 Demo";
const std::string kProgramFolder = "C:\\WINDOWS\\Start Menu\\Programs\\Kelbonar 2000 Demo";

class SampleInstallation : public tests::SampleMachine {
protected:
  // The sample built as a web distribution from the server on port, whose folder
  // served then publishes the build's net folder.
  void BuildWebDistribution(tests::TemporaryDirectory& served, int port) {
    std::string definition = HostText(SAMPLE_DEFINITION);
    const std::string driver = "  object Install1: TInstall\n";
    ASSERT_NE(definition.find(driver), std::string::npos);
    definition.insert(definition.find(driver) + driver.size(), "    DistributeType = dtWeb\n    NetLocation = Location1\n");
    definition.insert(definition.rfind("end"), "  object Location1: TCustomNetInstallLocation\n"
                                                "    LoginInformation.Hostname = '127.0.0.1:" +
                                                    std::to_string(port) +
                                                    "'\n"
                                                    "    LoginInformation.Protocol = ipHTTP\n"
                                                    "  end\n");
    ::setenv("TEST_SETUP_DEFINITION", files_.Write("definition.txt", definition).c_str(), 1);
    fs::copy_file(DEFINED_SETUP_PROGRAM, Host("C:\\Kelbonar\\Dev\\KelboProj.exe"), fs::copy_options::overwrite_existing);
    BuildDistribution();
    for (const auto& entry : fs::recursive_directory_iterator(Host("C:\\Kelbonar\\Dist")))
      if (entry.is_regular_file() && entry.path().parent_path().filename() == "HTTP Root directory")
        served.Write(entry.path().filename().string(), HostText(entry.path().string()));
  }

  // Nothing of the product on the machine.
  void ExpectNothingInstalled() {
    EXPECT_FALSE(fs::exists(machine_.Host(kProductDir + "\\Kelbonar.exe")));
    EXPECT_FALSE(fs::exists(machine_.Host(kProductDir + "\\uninstall.exe")));
    EXPECT_FALSE(fs::exists(machine_.Host(kProgramFolder + "\\Kelbonar 2000 Demo.LNK")));
    EXPECT_FALSE(fs::exists(machine_.Host("C:\\WINDOWS\\Desktop\\Kelbonar 2000 Demo.LNK")));
    EXPECT_EQ(support::RegReadString(support::hkCurrentUser, "Software\\Kelbonar 2000 Demo", "iDir", "<none>"), "<none>");
    EXPECT_EQ(Record("", "DisplayName"), "<none>");
  }

};

TEST_F(SampleInstallation, BuiltAndInstalledThroughTheWizardItIsOnTheMachineAndRecorded) {
  BuildDistribution();
  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  EXPECT_EQ(Messages(), "");

  // Every product file as the maker has it, and the toolkit's uninstaller beside them.
  for (const std::string& name : SampleFiles())
    EXPECT_TRUE(HostText(Host(kProductDir + "\\" + name)) == HostText(std::string(SAMPLE_FILES_DIR) + "/" + name))
        << name;
  EXPECT_TRUE(HostText(Host(kProductDir + "\\uninstall.exe")) == HostText(Host("C:\\Tamberly\\uninstall.exe")));
  EXPECT_TRUE(HostText(Host(kProductDir + "\\Morrow.bin")) == HostText(Host("C:\\Tamberly\\Morrow.exe")));

  for (const char* link : {"Kelbonar 2000 Demo.LNK", "Pomoc programu Kelbonar.LNK", "Odinstaluj Kelbonar 2000 Demo.LNK",
                           "Kelbonar w Internecie.URL"})
    EXPECT_TRUE(fs::exists(Host(kProgramFolder + "\\" + link))) << link;
  EXPECT_TRUE(fs::exists(Host("C:\\WINDOWS\\Desktop\\Kelbonar 2000 Demo.LNK")));
  EXPECT_NE(HostText(Host(kProgramFolder + "\\Kelbonar w Internecie.URL")).find("URL=http://www.kelbonar.example/"),
            std::string::npos);

  EXPECT_EQ(support::RegReadString(support::hkCurrentUser, "Software\\Kelbonar 2000 Demo", "iDir", ""), kProductDir);
  EXPECT_EQ(Record("", "DisplayName"), "Kelbonar 2000 Demo");
  EXPECT_EQ(Record("", "UninstallString"), "\"" + kProductDir + "\\uninstall.exe\" Kelbonar 2000 Demo");
  // One value per file of the tree (the font's own copy too), then the five shortcuts.
  EXPECT_EQ(Record("\\Files", "Entries"), "28");
  EXPECT_EQ(Record("\\Files", "File28"), "C:\\WINDOWS\\Desktop\\Kelbonar 2000 Demo.LNK");
  EXPECT_EQ(Record("\\RegistryKeys\\RegistryKey1", "Key"), "\\Software\\Kelbonar 2000 Demo");
  EXPECT_EQ(Record("\\RegistryKeys\\RegistryKey1\\Entries", "iDir"), kProductDir);

  std::string programs;
  EXPECT_EQ(Machine("programs", &programs), 0);
  EXPECT_NE(programs.find("Kelbonar 2000 Demo\t\"" + kProductDir + "\\uninstall.exe\" Kelbonar 2000 Demo"),
            std::string::npos)
      << programs;
}

// libcurl is opened by the first download: a traditional build and installation never load it.
TEST_F(SampleInstallation, ATraditionalBuildAndInstallationNeverLoadLibcurl) {
  LoaderTrace trace;
  BuildDistribution();
  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  EXPECT_THAT(trace.Programs(), Contains(MatchesRegex(kInstallationProgram))) << "the trace saw it run";
  EXPECT_EQ(trace.Programs(kLibcurl), std::vector<std::string>{});
}

TEST_F(SampleInstallation, CancelOnAnyPageLeavesNothingInstalled) {
  BuildDistribution();
  for (const char* script : {"click WelcomeForm.CancelBtn\nclick BadInstallForm.FinishBtn\n",
                             "click WelcomeForm.ProceedBtn\nclick LicenseForm.CancelBtn\nclick BadInstallForm.FinishBtn\n"}) {
    ASSERT_TRUE(Install(script, 1)) << script << Messages();
    ExpectNothingInstalled();
  }
}

// A broken test script, a page left without an answer, and a script that breaks on
// the bad-installation page each end the program with status 2 and one line on
// standard error; nothing is installed and the temporary copy goes.
TEST_F(SampleInstallation, ABrokenScriptEndsTheRunWithStatusTwoAndRemovesTheTemporaryCopy) {
  BuildDistribution();
  const std::string headless = ::getenv("TAMBERLY_HEADLESS") ? ::getenv("TAMBERLY_HEADLESS") : "";
  ::setenv("TAMBERLY_HEADLESS", "1", 1);  // with no display nobody answers a page
  struct Case {
    const char* script;  // nullptr: no script at all
    const char* message;
  };
  for (const Case& c : {Case{"click WelcomeForm.NoSuchBtn\n", "The form WelcomeForm has no control NoSuchBtn"},
                        Case{"click WelcomeForm.CancelBtn\nclick BadInstallForm.NoSuchBtn\n",
                             "The form BadInstallForm has no control NoSuchBtn"},
                        Case{nullptr, "No scripted action to close the form"}}) {
    SCOPED_TRACE(c.message);
    if (c.script)
      ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", c.script).c_str(), 1);
    else
      ::unsetenv("TAMBERLY_SCRIPT");
    std::string output;
    EXPECT_EQ(Machine("run 'C:\\Kelbonar\\Dist\\setup.exe'", &output), 2) << output;
    EXPECT_EQ(output.find(c.message), 0u) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
    EXPECT_EQ(Messages(), "");
    EXPECT_TRUE(tests::WaitFor([&] { return TemporaryCopies() == 0; }, kRunDeadline)) << "the cleanup batch removes the copy";
    ExpectNothingInstalled();
  }
  ::setenv("TAMBERLY_HEADLESS", headless.c_str(), 1);
}

TEST_F(SampleInstallation, OnAPolishMachineThePagesRefuseInPolishAndARefusedFolderNeverReachesTheShortcuts) {
  const std::string ini = machine_.Root() + "/machine.ini";
  std::string profile = HostText(ini);
  ASSERT_NE(profile.find("AnsiCodePage=1252"), std::string::npos);
  profile.replace(profile.find("AnsiCodePage=1252"), 17, "AnsiCodePage=1250");
  std::ofstream(ini, std::ios::binary | std::ios::trunc) << profile;
  win::CloseMachine();
  BuildDistribution();
  // A drive root as the destination; a refused folder name, then Back and Next again.
  ASSERT_TRUE(Install("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
                      "set SelectDestinationForm.edDestDir Q:\\nowhere\nclick SelectDestinationForm.ProceedBtn\n"
                      "set SelectDestinationForm.edDestDir C:\\\nclick SelectDestinationForm.ProceedBtn\n"
                      "set SelectFolderForm.FolderEdit ..\\..\\..\\Evil\nclick SelectFolderForm.ProceedBtn\n"
                      "click SelectFolderForm.BackBtn\nclick SelectDestinationForm.ProceedBtn\n"
                      "click SelectFolderForm.ProceedBtn\nclick GoodInstallForm.FinishBtn\n"))
      << Messages();
  EXPECT_EQ(Messages(),
            "Q:\\nowhere nie jest pe\u0142n\u0105 \u015bcie\u017ck\u0105 na dysku tego komputera\tOK\n"
            "\"..\\..\\..\\Evil\" nie jest poprawn\u0105 nazw\u0105 folderu\tOK\n");
  EXPECT_TRUE(HostText(Host("C:\\Kelbonar.exe")) == HostText(std::string(SAMPLE_FILES_DIR) + "/Kelbonar.exe"));
  EXPECT_EQ(Record("", "UninstallString"), "\"C:\\uninstall.exe\" Kelbonar 2000 Demo");
  EXPECT_TRUE(fs::exists(Host(kProgramFolder + "\\Kelbonar 2000 Demo.LNK")));
  EXPECT_FALSE(fs::exists(machine_.Host("C:\\Evil"))) << "no folder outside the Programs menu";
}

TEST_F(SampleInstallation, FoldersMadeWhileBrowsingGoWhenTheInstallationIsCancelled) {
  BuildDistribution();
  fs::create_directories(Host("C:\\Apps"));
  std::ofstream(Host("C:\\Apps") + "/keep.txt") << "the user's";
  ASSERT_TRUE(Install("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
                      "click SelectDestinationForm.BrowseBtn\nbrowse type C:\\Apps\\Chosen\\Sub\nbrowse ok\n"
                      "click SelectDestinationForm.ProceedBtn\nclick SelectFolderForm.CancelBtn\n"
                      "click BadInstallForm.FinishBtn\n",
                      1))
      << Messages();
  EXPECT_FALSE(fs::exists(Host("C:\\Apps") + "/Chosen"));
  EXPECT_TRUE(fs::exists(Host("C:\\Apps") + "/keep.txt"));
  EXPECT_FALSE(fs::exists(Host("C:\\Program Files") + "/Kelbonar 2000 Demo")) << "made for the browser only";
  ExpectNothingInstalled();
}

// A destination no folder can be called passes the page; the copy then ends on the bad
// page, naming the folder it could not make, with nothing made on the host.
TEST_F(SampleInstallation, ADestinationNoFolderCanBeCalledEndsBadNamingTheFolder) {
  BuildDistribution();
  const auto hostEntries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Host("C:\\"))) names.push_back(entry.path().filename());
    return names;
  };
  const std::vector<std::string> before = hostEntries();
  ASSERT_TRUE(Start("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
                    "set SelectDestinationForm.edDestDir C:\\A|B<>\nclick SelectDestinationForm.ProceedBtn\n"
                    "click SelectFolderForm.ProceedBtn\nclick BadInstallForm.FinishBtn\n",
                    1))
      << Messages();
  EXPECT_TRUE(tests::WaitFor([&] { return TemporaryCopies() == 0; }, kRunDeadline));
  EXPECT_THAT(Messages(), HasSubstr("Nie mo\u017cna utworzy\u0107 katalogu C:\\A|B<>\t"));
  EXPECT_EQ(hostEntries(), before);
  ExpectNothingInstalled();
}

TEST_F(SampleInstallation, OnAScreenEveryPageIsShownAndSaved) {
  BuildDistribution();
  tests::TemporaryDirectory shots;
  ::setenv("TAMBERLY_SCREENSHOTS", shots.Path().c_str(), 1);
  ::unsetenv("TAMBERLY_HEADLESS");
  const bool ended = Install("screenshot welcome\nclick WelcomeForm.ProceedBtn\nscreenshot licence\n"
                             "click LicenseForm.ProceedBtn\nscreenshot destination\nclick SelectDestinationForm.ProceedBtn\n"
                             "screenshot folder\nclick SelectFolderForm.ProceedBtn\n"
                             "screenshot finished\nclick GoodInstallForm.FinishBtn\n");
  ::setenv("TAMBERLY_HEADLESS", "1", 1);
  ::unsetenv("TAMBERLY_SCREENSHOTS");
  ASSERT_TRUE(ended) << Messages();
  EXPECT_TRUE(fs::exists(Host(kProductDir + "\\Kelbonar.exe")));
  std::vector<uint8_t> pictures[5];
  const char* names[5] = {"welcome", "licence", "destination", "folder", "finished"};
  for (int i = 0; i < 5; ++i) {
    int width = 0, height = 0;
    ASSERT_TRUE(vcl::ReadPng(shots.Path() + "/" + names[i] + ".png", width, height, pictures[i])) << names[i];
    EXPECT_GT(width, 400);
  }
  for (int i = 0; i + 1 < 5; ++i) EXPECT_NE(pictures[i], pictures[i + 1]) << names[i];
  // The main window with its backdrop, the copy progress and the status window were shown too.
  for (const char* form : {"Instalator", "CopyFileForm", "InstallStatusForm"})
    EXPECT_TRUE(fs::exists(shots.Path() + "/" + form + ".png")) << form;
}

TEST_F(SampleInstallation, AProgramFileInUseIsReplacedWhenTheMachineBootsAndTheRunFinishesThere) {
  BuildDistribution();
  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  const std::string program = kProductDir + "\\Kelbonar.exe";
  std::ofstream(Host(program), std::ios::binary | std::ios::trunc) << "an older copy";

  // The product's program runs while the same version is installed again.
  win::HANDLE running = win::CreateFile(program.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(running, win::INVALID_HANDLE_VALUE);
  ASSERT_TRUE(InstallUntilRestart("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
                                  "click SelectDestinationForm.ProceedBtn\nclick SelectFolderForm.ProceedBtn\n"))
      << Messages();
  win::CloseHandle(running);
  EXPECT_EQ(HostText(Host(program)), "an older copy");
  EXPECT_TRUE(InstallRecordExists()) << "kept for the run after the reboot";

  // The boot replaces the file, then the RunOnce entry finishes with the final page.
  ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", "click GoodInstallForm.FinishBtn\n").c_str(), 1);
  std::string output;
  EXPECT_EQ(Machine("boot", &output), 0) << output;
  EXPECT_TRUE(HostText(Host(program)) == HostText(std::string(SAMPLE_FILES_DIR) + "/Kelbonar.exe"));
  EXPECT_FALSE(InstallRecordExists()) << output << Messages();
  EXPECT_EQ(Record("", "DisplayName"), "Kelbonar 2000 Demo");
  EXPECT_EQ(Messages(), "");
}

// Cancelled in the copy, an upgrade keeps the file being replaced and every file
// after it as they were, and ends on the bad-installation page: each file is its old
// copy or, when its extraction had ended before the cancel, the whole new one.
TEST_F(SampleInstallation, AnUpgradeCancelledDuringTheCopyKeepsTheOldFiles) {
  BuildDistribution();
  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  for (const std::string& name : SampleFiles())
    std::ofstream(Host(kProductDir + "\\" + name), std::ios::binary | std::ios::trunc) << "an older " << name;
  ASSERT_TRUE(Install("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
                      "click SelectDestinationForm.ProceedBtn\nclick SelectFolderForm.ProceedBtn\n"
                      "during click CopyFileForm.CancelBtn\nclick BadInstallForm.FinishBtn\n",
                      1))
      << Messages();
  EXPECT_EQ(Messages(), "");
  size_t kept = 0;
  for (const std::string& name : SampleFiles()) {
    const std::string content = HostText(Host(kProductDir + "\\" + name));
    kept += content == "an older " + name;
    EXPECT_TRUE(content == "an older " + name || content == HostText(std::string(SAMPLE_FILES_DIR) + "/" + name))
        << name;
  }
  EXPECT_GE(kept + 1, SampleFiles().size()) << "the copy stops at the file it is extracting";
}

TEST_F(SampleInstallation, AsAWebDistributionItInstallsFromAServer) {
  tests::TemporaryDirectory served;
  auto server = tests::StartHttpServer(served.Path());
  BuildWebDistribution(served, server->Port());
  EXPECT_FALSE(fs::exists(Host("C:\\Kelbonar\\Dist\\files.1"))) << "every file of a web build is a net file";
  ASSERT_TRUE(fs::exists(served.Path() + "/filelist.lst"));

  LoaderTrace trace;
  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  ::unsetenv("TEST_SETUP_DEFINITION");
  EXPECT_THAT(trace.Programs(kLibcurl), ElementsAre(MatchesRegex(kInstallationProgram)));
  EXPECT_EQ(Messages(), "");
  for (const std::string& name : SampleFiles())
    EXPECT_TRUE(HostText(Host(kProductDir + "\\" + name)) == HostText(std::string(SAMPLE_FILES_DIR) + "/" + name))
        << name;
  EXPECT_EQ(Record("", "DisplayName"), "Kelbonar 2000 Demo");
}

// An upgrade whose downloads fail keeps every old file as it was, ends on the
// bad-installation page with the error, fails, and removes its temporary copy.
TEST_F(SampleInstallation, AnUpgradeWhoseDownloadFailsKeepsTheOldFiles) {
  tests::TemporaryDirectory served;
  auto server = tests::StartHttpServer(served.Path());
  BuildWebDistribution(served, server->Port());
  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  for (const std::string& name : SampleFiles())
    std::ofstream(Host(kProductDir + "\\" + name), std::ios::binary | std::ios::trunc) << "an older " << name;
  // The server keeps its file list but loses the archives.
  for (const auto& entry : fs::directory_iterator(served.Path()))
    if (entry.path().filename() != "filelist.lst") fs::remove(entry.path());
  ASSERT_TRUE(Start("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
                    "click SelectDestinationForm.ProceedBtn\nclick SelectFolderForm.ProceedBtn\n"
                    "click BadInstallForm.FinishBtn\nanswer OK\n",
                    1))
      << Messages();
  ::unsetenv("TEST_SETUP_DEFINITION");
  EXPECT_NE(Messages().find("OK"), std::string::npos) << "the error was shown";
  for (const std::string& name : SampleFiles()) EXPECT_EQ(HostText(Host(kProductDir + "\\" + name)), "an older " + name);
  EXPECT_TRUE(tests::WaitFor([&] { return TemporaryCopies() == 0; }, kRunDeadline)) << "a failed run removes the temporary copy";
}

// Cancelled while its server sends a byte at a time, an installation over old copies
// of the product's files ends on the bad-installation page and keeps them: the
// server is left long before it has sent what it holds back.
TEST_F(SampleInstallation, AnInstallationFromATricklingServerIsCancelledAtOnce) {
  tests::TemporaryDirectory served;
  // The file list comes at once; the archives a byte at a time.
  tests::TricklingServer server(served.Path(), ".1", std::chrono::milliseconds(20), 1500);
  BuildWebDistribution(served, server.Port());
  fs::create_directories(Host(kProductDir));
  for (const std::string& name : SampleFiles())
    std::ofstream(Host(kProductDir) + "/" + name, std::ios::binary) << "an older " << name;
  ASSERT_TRUE(Install("click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\n"
                      "click SelectDestinationForm.ProceedBtn\nclick SelectFolderForm.ProceedBtn\n"
                      "during click CopyFileForm.CancelBtn\nclick BadInstallForm.FinishBtn\n",
                      1))
      << Messages();
  ::unsetenv("TEST_SETUP_DEFINITION");
  EXPECT_EQ(Messages(), "");
  EXPECT_TRUE(server.Abandoned()) << server.SentBytes() << " bytes sent";
  for (const std::string& name : SampleFiles()) EXPECT_EQ(HostText(Host(kProductDir + "\\" + name)), "an older " + name);
}

// Read-only old copies dated where a DOS date cannot reach are replaced as any
// read-only copy is.
TEST_F(SampleInstallation, AnUpgradeReplacesReadOnlyOldCopiesOfAnyDate) {
  BuildDistribution();
  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  for (const auto& [name, year] : {std::pair{"KbColor.dll", 1970}, std::pair{"KbCore.dll", 2110}}) {
    const std::string path = kProductDir + "\\" + name;
    std::ofstream(Host(path), std::ios::binary | std::ios::trunc) << "an older " << name;
    fs::last_write_time(Host(path), std::chrono::file_clock::from_sys(std::chrono::sys_time<std::chrono::nanoseconds>(
                                         std::chrono::sys_days{std::chrono::year{year} / std::chrono::June / 1})));
    ASSERT_TRUE(win::SetFileAttributes(path.c_str(), win::FILE_ATTRIBUTE_READONLY));
  }
  win::CloseMachine();
  ASSERT_TRUE(Install(kDefaultAnswers)) << Messages();
  EXPECT_EQ(Messages(), "");
  for (const char* name : {"KbColor.dll", "KbCore.dll"})
    EXPECT_TRUE(HostText(Host(kProductDir + "\\" + name)) == HostText(std::string(SAMPLE_FILES_DIR) + "/" + name))
        << name;
}

TEST_F(SampleInstallation, ABuildMissingASourceFileWritesNothingAndBuildsOnceTheFileIsBack) {
  const std::string source = Host("C:\\Kelbonar\\Demo") + "/Kelbonar.exe";
  const std::string kept = files_.Path() + "/Kelbonar.exe";
  fs::rename(source, kept);
  ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", "answer OK\n").c_str(), 1);
  std::string output;
  Machine("run 'C:\\Kelbonar\\Dev\\KelboProj.exe' -b", &output);
  EXPECT_NE(Messages().find("Kelbonar.exe"), std::string::npos) << Messages() << output;
  EXPECT_FALSE(fs::exists(machine_.Host("C:\\Kelbonar\\Dist"))) << "no setup.exe, setup.1 or files.1";

  fs::rename(kept, source);
  fs::remove(machine_.Root() + "/messages.log");
  BuildDistribution();
}

}  // namespace
