// The sample's whole round trip on a machine that holds another product's pending
// replacement in WININIT.INI and an INI file of its own: installed below an existing
// empty folder, its help launcher started, uninstalled through Add/Remove Programs
// with drive C nearly full, then again by its quoted name with room, and the machine
// booted; what is left is read back. On NT 3.51 the shortcuts are Program Manager items.
#include "engine/routines_UninstallRecord.h"
#include "support/routines_API.h"
#include "support/routines_ExpandPaths.h"
#include "support/routines_Strings.h"
#include "tests/e2e/sample_fixture.h"
#include "vcl/sysutils_files.h"
#include "win/disk_space.h"
#include "win/ini_text.h"

namespace {

using tests::HostText;

namespace fs = std::filesystem;

const std::string kApps = "C:\\Apps";
const std::string kProductDir = kApps + "\\Kelbonar";
const std::string kRecord = "\\" + tests::kSampleRecordKey;
const std::string kOtherIni = "C:\\Other\\OTHER.INI";
const std::string kOtherIniText = "[Other]\r\nData=C:\\Other\\data\r\nWindow=0 0 640 480\r\n";

// Through the wizard into the product folder below C:\Apps.
const std::string kInstallAnswers =
    "click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\nset SelectDestinationForm.edDestDir " + kProductDir +
    "\nclick SelectDestinationForm.ProceedBtn\nclick SelectFolderForm.ProceedBtn\nclick GoodInstallForm.FinishBtn\n";

class SampleRoundTrip : public tests::SampleMachine, public ::testing::WithParamInterface<const char*> {
protected:
  SampleRoundTrip() : SampleMachine(GetParam()) {}

  void SetUp() override {
    SampleMachine::SetUp();
    fs::create_directories(Host(kApps));
    // The other product: a DLL replaced at the next start, and its own INI file.
    const std::string system = support::GetSystemDir(), temp = support::RemoveTrailingBackslash(TempDir());
    fs::create_directories(Host(temp));
    std::ofstream(Host(system + "\\SHARED.DLL"), std::ios::binary) << "old shared";
    std::ofstream(Host(temp + "\\SHARED.NEW"), std::ios::binary) << "new shared";
    std::ofstream(Host(support::GetWindowsDir() + "\\WININIT.INI"), std::ios::binary)
        << "[rename]\r\n" << system << "\\SHARED.DLL=" << temp << "\\SHARED.NEW\r\n";
    fs::create_directories(Host("C:\\Other"));
    std::ofstream(Host(kOtherIni), std::ios::binary) << kOtherIniText << "[Kelbonar]\r\nPath=" << kProductDir << "\r\n";
  }
  static std::string TempDir() {
    char buffer[win::MAX_PATH];
    return std::string(buffer, win::GetTempPath(sizeof buffer, buffer));
  }
  std::string ProgramFolder() { return support::GetProgramsDir() + "\\Kelbonar 2000 Demo"; }
  bool Exists(const std::string& winPath) { return fs::exists(Host(winPath)); }

  // The entry the product made in the other product's INI file, as a record lists it.
  void RecordIniEntry() {
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\INIFiles\\Other", "FilePath", kOtherIni);
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\INIFiles\\Other\\Entries\\Kelbonar", "Path", "");
  }
  // Gives drive C a capacity that leaves a few bytes once the recorded files are gone.
  void NearlyFillDrive() {
    int64_t recorded = 0;
    for (const std::string& file : engine::UninstallFiles(kRecord))
      if (fs::is_regular_file(machine_.Host(file))) recorded += static_cast<int64_t>(fs::file_size(machine_.Host(file)));
    // A capacity too large to reach first, so that the machine counts what the drive holds.
    const int64_t large = int64_t{1} << 40;
    SetCapacity(std::to_string(large));
    const int64_t used = large - Room();
    SetCapacity(std::to_string(used - recorded + 16));
    EXPECT_EQ(Room(), 0);
  }
  static int64_t Room() { return win::DriveRoom(*win::CurrentMachine().FindDrive('C')); }
  void SetCapacity(const std::string& bytes) {
    win::IniText ini;
    ini.Parse(HostText(machine_.Root() + "/machine.ini"));
    if (bytes.empty())
      ini.DeleteKey("Capacity", "C");
    else
      ini.Write("Capacity", "C", bytes);
    win::CloseMachine();
    std::ofstream(machine_.Root() + "/machine.ini", std::ios::binary | std::ios::trunc) << ini.Text();
  }
  std::string Value(const std::string& key, const std::string& name) {
    return support::RegReadString(support::hkLocalMachine, key, name, "<none>");
  }
};

TEST_P(SampleRoundTrip, NothingOfTheProductIsLeftAndNothingElseIsHarmed) {
  BuildDistribution();
  ASSERT_TRUE(Install(kInstallAnswers)) << Messages();
  ASSERT_EQ(Messages(), "");
  const std::string fontValue = Value("\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", "Kelbonar Symbol");
  EXPECT_EQ(vcl::ExtractFileDir(fontValue), kProductDir);
  // The font's own numbered copy: the product's KelbSym.ttf beside it is another file's.
  EXPECT_EQ(vcl::ExtractFileName(fontValue), "KelbSym1.ttf");
  EXPECT_EQ(Value("\\SOFTWARE\\Microsoft\\Windows\\Help", "KELBONAR.HLP"), kProductDir);

  // The installed help launcher opens the product's help for its form.
  std::string output;
  ASSERT_EQ(Machine("run '" + kProductDir + "\\Morrow.bin' '" + kProductDir + "\\Kelbonar.hlp' hlpindex", &output), 0)
      << output;
  EXPECT_EQ(HostText(machine_.Root() + "/help.log"), "HELP_FINDER\t" + kProductDir + "\\Kelbonar.hlp\t0\towner Quinterel\n");

  // Without room the other product's INI file cannot be rewritten: the run stops there,
  // says so and keeps the record; nothing of the other product changes.
  RecordIniEntry();
  NearlyFillDrive();
  ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", "click Form1.StartBtn\nanswer OK\nclick Form1.CloseBtn\n").c_str(), 1);
  EXPECT_EQ(Machine("uninstall 'Kelbonar 2000 Demo'", &output), 1) << "a step failed: " << output;
  EXPECT_NE(Messages().find("The entries could not be removed from " + kOtherIni), std::string::npos) << Messages();
  EXPECT_EQ(HostText(Host(kOtherIni)), kOtherIniText + "[Kelbonar]\r\nPath=" + kProductDir + "\r\n");
  EXPECT_NE(HostText(Host(support::GetWindowsDir() + "\\WININIT.INI")).find("SHARED.NEW"), std::string::npos);
  EXPECT_NE(Value(kRecord, "DisplayName"), "<none>");

  // With room, the product's uninstaller started by the quoted name finishes.
  SetCapacity("");
  // (Close ends a run that went wrong instead of leaving its window open.)
  ::setenv("TAMBERLY_SCRIPT", files_.Write("script.txt", "click Form1.StartBtn\nanswer OK\nclick Form1.CloseBtn\n").c_str(), 1);
  EXPECT_EQ(Machine("run '" + kProductDir + "\\uninstall.exe' '\"Kelbonar 2000 Demo\"'", &output), 0) << output;
  EXPECT_EQ(Value(kRecord, "DisplayName"), "<none>") << Messages();
  EXPECT_EQ(Machine("boot", &output), 0) << output;

  EXPECT_EQ(HostText(Host(support::GetSystemDir() + "\\SHARED.DLL")), "new shared");
  EXPECT_EQ(HostText(Host(kOtherIni)), kOtherIniText);
  EXPECT_TRUE(fs::is_directory(Host(kApps)) && fs::is_empty(Host(kApps)));
  for (const std::string& gone : {kProductDir, ProgramFolder(), support::GetDesktopDir() + "\\Kelbonar 2000 Demo.LNK"})
    EXPECT_FALSE(Exists(gone)) << gone;
  EXPECT_EQ(Value("\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts", "Kelbonar Symbol"), "<none>");
  for (const char* help : {"KELBONAR.HLP", "KELBONAR.CNT"})
    EXPECT_EQ(Value("\\SOFTWARE\\Microsoft\\Windows\\Help", help), "<none>") << help;
}

INSTANTIATE_TEST_SUITE_P(Profiles, SampleRoundTrip, ::testing::Values("win98", "nt4"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// Where Program Manager holds the shortcuts, the sample's are items of its group.
class SampleOnNT351 : public tests::SampleMachine {
protected:
  SampleOnNT351() : SampleMachine("nt4", {{"Windows", "MajorVersion", "3"}, {"Windows", "MinorVersion", "51"}}) {}
};

TEST_F(SampleOnNT351, ShortcutsAreProgramManagerItems) {
  BuildDistribution();
  ASSERT_TRUE(Install(tests::kDefaultAnswers)) << Messages();
  EXPECT_EQ(Messages(), "");
  const std::string macros = HostText(machine_.Root() + "/progman.log");
  for (const char* item : {"Kelbonar 2000 Demo", "Pomoc programu Kelbonar", "Odinstaluj Kelbonar 2000 Demo"})
    EXPECT_NE(macros.find(std::string(",") + item + ",,0,,,"), std::string::npos) << item << "\n" << macros;
  EXPECT_NE(macros.find("[CreateGroup(\"Kelbonar 2000 Demo\")]"), std::string::npos) << macros;
  EXPECT_FALSE(fs::exists(Host(support::GetDesktopDir() + "\\Kelbonar 2000 Demo.LNK")));
  EXPECT_TRUE(fs::exists(Host(support::GetProgramsDir() + "\\Kelbonar 2000 Demo\\Kelbonar w Internecie.URL")));
}

}  // namespace
