#include "tests/uninstaller/fixture.h"
#include "vcl/application.h"
#include <algorithm>
#include <sstream>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "support/routines_API.h"
#include "uninstaller/routines_INIFiles.h"
#include "vcl/std_ctrls.h"
#include "win/files.h"
#include "win/restart.h"

using tests::kRecord;

namespace {

class Run : public tests::UninstallerTest {};

// The name is the raw command line after the program's path, so that every name the
// installation program writes ("path" and the trimmed name) finds its record.
TEST_F(Run, NameIsTheCommandLineAfterTheProgramsPath) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Prod\\uninstall.exe  My   \"Great App\" 2 ", "My   \"Great App\" 2"},
      {"\"C:\\Program Files\\Prod\\uninstall.exe\" Kelbonar 2000 Demo", "Kelbonar 2000 Demo"},
      {"C:\\Prod\\uninstall.exe\tProd\t\x01", "Prod"},  // control characters trimmed
  };
  for (const auto& [commandLine, name] : cases) {
    SCOPED_TRACE(commandLine);
    StartForm(commandLine);
    EXPECT_EQ(form_->UninstallName(), name);
    EXPECT_EQ(form_->Caption(), "Usuwanie " + name);
    EXPECT_EQ(form_->UninstallKey(), "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + name);
  }
}

// A name given as one quoted parameter is the name the quotes hold; quotes inside it,
// or a product recorded under the quoted name, keep the text as it is.
TEST_F(Run, AQuotedNameIsTheNameItHolds) {
  const std::string quotedRecord = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\\"Quoted\"";
  support::RegWriteString(support::hkLocalMachine, quotedRecord, "DisplayName", "\"Quoted\"");
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Prod\\uninstall.exe \"Kelbonar 2000 Demo\"", "Kelbonar 2000 Demo"},
      {"C:\\Prod\\uninstall.exe \"My\" \"App\"", "\"My\" \"App\""},
      {"C:\\Prod\\uninstall.exe \"Quoted\"", "\"Quoted\""},
  };
  for (const auto& [commandLine, name] : cases) {
    SCOPED_TRACE(commandLine);
    StartForm(commandLine);
    EXPECT_EQ(form_->UninstallName(), name);
  }
  std::string file = MakeFile("C:\\Prod\\a.txt");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", file);
  StartForm("C:\\Prod\\uninstall.exe \"Prod\"");
  form_->StartBtnClick(nullptr);
  EXPECT_FALSE(vcl::FileExists(file));
  EXPECT_FALSE(tests::KeyExists(kRecord));
}

// A recorded path that climbs, is relative or lies on a drive the machine lacks is
// left alone and named at the end; a path with doubled or forward separators is the
// file it names.
TEST_F(Run, RecordedPathsThatCouldNameAnythingAreLeftAlone) {
  const std::string letter = MakeFile("C:\\Mine\\letter.txt");
  const std::string plain = MakeFile("C:\\Prod\\data\\a.txt");
  const std::vector<std::string> skipped = {"C:\\Prod\\data\\..\\..\\Mine\\letter.txt", "C:\\Prod\\.\\a.txt",
                                            "Mine\\letter.txt", "\\Mine\\letter.txt", "Q:\\Mine\\letter.txt",
                                            "C:\\Mine\\...\\x.txt"};
  for (size_t i = 0; i < skipped.size(); ++i)
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File" + std::to_string(i + 1), skipped[i]);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File9", "C:/Prod\\\\data/a.txt");
  form_->StartBtnClick(nullptr);
  EXPECT_TRUE(vcl::FileExists(letter));
  EXPECT_FALSE(vcl::FileExists(plain));
  EXPECT_FALSE(vcl::DirectoryExists("C:\\Prod\\data"));
  std::string closing = "Program dezinstalacyjny zostanie usuni\xC4\x99ty po ponownym uruchomieniu komputera.\n\n" +
                        rtl::ToUtf8("Tych wpis\xF3w nie usuni\xEAto, bo ich \x9C" "cie\xBFki nie wskazuj\xB9 "
                                    "jednoznacznie pliku na tym komputerze:", 1250);
  for (const std::string& path : skipped) closing += "\n" + path;
  std::string log = tests::HostText(machine_.Root() + "/messages.log");
  EXPECT_EQ(log, closing + "\tOK\n");
}

// A name holding a backslash would open another key, whose whole tree the run deletes.
TEST_F(Run, ANameWithABackslashIsRefused) {
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", MakeFile("C:\\Prod\\a.txt"));
  for (const char* name : {"Prod\\Files", "..\\Prod", "\\"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> shown;
    vcl::Application->ShowExceptionHook = [&](const rtl::Exception& e) { shown.push_back(e.Message()); };
    StartForm(std::string("C:\\Prod\\uninstall.exe ") + name);
    vcl::Application->ShowExceptionHook = nullptr;
    EXPECT_EQ(shown, std::vector<std::string>{"\"" + std::string(name) + "\" is not a product name that can be uninstalled"});
    EXPECT_FALSE(form_->FindComponent("StartBtn")->As<vcl::TButton>()->Enabled());
  }
  EXPECT_TRUE(tests::KeyExists(kRecord + "\\Files"));
}

// A name without a record (a wrong name, or a record already gone) removes nothing,
// the program's own file included.
TEST_F(Run, AMissingRecordStopsBeforeAnyStep) {
  std::string file = MakeFile("C:\\Prod\\a.txt");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", file);
  StartForm("C:\\Prod\\uninstall.exe Other");
  try {
    form_->StartBtnClick(nullptr);
    FAIL() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "There is no uninstall information for Other: nothing was removed");
  }
  EXPECT_FALSE(form_->StepBox("AliasesCB")->Visible());
  EXPECT_TRUE(vcl::FileExists(file));
  EXPECT_TRUE(tests::KeyExists(kRecord + "\\Files"));
  EXPECT_FALSE(vcl::FileExists("C:\\WINDOWS\\WININIT.INI"));
  EXPECT_FALSE(vcl::Application->Terminated());
}

// The name the installation program writes is found whatever its blanks and quotes.
TEST_F(Run, ANameWithTwoBlanksAndAQuoteIsUninstalled) {
  const std::string record = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\My  \"App\"";
  std::string file = MakeFile("C:\\My App\\a.txt");
  support::RegWriteString(support::hkLocalMachine, record + "\\Files", "File1", file);
  StartForm("\"C:\\My App\\uninstall.exe\" My  \"App\"");
  form_->StartBtnClick(nullptr);
  EXPECT_FALSE(vcl::FileExists(file));
  EXPECT_FALSE(tests::KeyExists(record));
}

TEST_F(Run, NoParameterDisablesStartAfterTheError) {
  std::vector<std::string> shown;
  vcl::Application->ShowExceptionHook = [&](const rtl::Exception& e) { shown.push_back(e.Message()); };
  StartForm("C:\\Prod\\uninstall.exe");
  vcl::Application->ShowExceptionHook = nullptr;
  EXPECT_EQ(shown, std::vector<std::string>{
                       "Please remove this software from the Add/Remove Programs from the Control Panel"});
  EXPECT_FALSE(form_->FindComponent("StartBtn")->As<vcl::TButton>()->Enabled());
}

// A whole run on a record that also holds a registry record with a bad root: every
// box appears and is ticked, the message is shown, the record and the program's file go.
TEST_F(Run, CompleteRunTicksEveryStepAndDeletesRecordAndItself) {
  std::string file = MakeFile("C:\\Prod\\data\\a.txt");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", file);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\RegistryKeys\\RegistryKey1", "Key", "\\Software\\P");
  support::RegWriteInteger(support::hkLocalMachine, kRecord + "\\RegistryKeys\\RegistryKey1", "Root", 9);
  for (const char* box : {"AliasesCB", "ActiveXCB", "FilesCB", "INIFilesCB", "BDECB", "RegistryCB"}) {
    EXPECT_FALSE(form_->StepBox(box)->Visible()) << box;
    EXPECT_FALSE(form_->StepBox(box)->Enabled()) << box;
  }
  form_->StartBtnClick(nullptr);
  for (const char* box : {"AliasesCB", "ActiveXCB", "FilesCB", "INIFilesCB", "BDECB", "RegistryCB"}) {
    EXPECT_TRUE(form_->StepBox(box)->Visible()) << box;
    EXPECT_TRUE(form_->StepBox(box)->Checked()) << box;
  }
  EXPECT_FALSE(form_->ProgressBar()->Visible());
  EXPECT_FALSE(form_->FindComponent("StartBtn")->As<vcl::TButton>()->Enabled());
  EXPECT_FALSE(vcl::FileExists(file));
  EXPECT_FALSE(vcl::DirectoryExists("C:\\Prod\\data"));
  EXPECT_FALSE(tests::KeyExists(kRecord));
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "Some or all of the registry keys could not could not be removed\tOK",
                            "Program dezinstalacyjny zostanie usuni\xC4\x99ty po ponownym uruchomieniu komputera.\tOK"}));
  // The program's file is in use; WININIT.INI deletes it at the next start.
  std::vector<std::string> wininit = tests::FileLines(machine_.Host("C:\\WINDOWS\\WININIT.INI"));
  ASSERT_EQ(wininit.size(), 2u);
  EXPECT_EQ(wininit[0], "[RENAME]");
  EXPECT_EQ(wininit[1], "Nul=" + support::ShortPathOf(vcl::ParamStr(0)));
  EXPECT_TRUE(vcl::Application->Terminated());
}

// A folder left holding only files whose deletion is scheduled goes at the restart
// after them; one holding any other entry, before or after those, stays, and so does
// a folder holding such a folder.
TEST_F(Run, FoldersHoldingOnlyScheduledFilesGoAtTheRestart) {
  const std::vector<std::string> held = {MakeFile("C:\\Prod\\A\\held1.dll"), MakeFile("C:\\Prod\\A\\held2.dll"),
                                         MakeFile("C:\\Prod\\B\\held3.dll"), MakeFile("C:\\Prod\\C\\held4.dll"),
                                         MakeFile("C:\\Prod\\top.dll")};
  MakeFile("C:\\Prod\\B\\a-free.txt");
  MakeFile("C:\\Prod\\C\\z-free.txt");
  std::vector<win::HANDLE> handles;
  for (size_t i = 0; i < held.size(); ++i) {
    handles.push_back(win::CreateFile(held[i].c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(handles.back(), win::INVALID_HANDLE_VALUE) << held[i];
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File" + std::to_string(i), held[i]);
  }
  form_->StartBtnClick(nullptr);
  for (win::HANDLE h : handles) win::CloseHandle(h);
  std::vector<std::string> wininit = tests::FileLines(machine_.Host("C:\\WINDOWS\\WININIT.INI"));
  // The program's own file is in use too.
  std::vector<std::string> expected = {"[RENAME]", "Nul=" + support::ShortPathOf("C:\\Prod\\A"),
                                       "Nul=" + support::ShortPathOf(vcl::ParamStr(0))};
  for (const std::string& file : held) expected.push_back("Nul=" + support::ShortPathOf(file));
  std::sort(wininit.begin(), wininit.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(wininit, expected);
}

// A value that is not text stops the run where it stands: what the step did for the
// files listed before it stays done (a file gone, a shared count lowered), the files
// after it stay.
TEST_F(Run, ExceptionInAStepStopsTheRun) {
  const std::string before = MakeFile("C:\\Prod\\before.txt"), after = MakeFile("C:\\Prod\\after.txt");
  const std::string shared = MakeFile("C:\\Prod\\shared.dll");
  support::RegWriteInteger(support::hkLocalMachine, tests::kSharedDLLs, shared, 3);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", before);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File2", shared);
  support::RegWriteInteger(support::hkLocalMachine, kRecord + "\\Files", "File3", 7);  // not text
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File4", after);
  EXPECT_THROW(form_->StartBtnClick(nullptr), rtl::Exception);
  EXPECT_FALSE(vcl::FileExists(before));
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, tests::kSharedDLLs, shared, 0), 2);
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, kRecord + "\\Files", "File2", "none"), "none");
  EXPECT_TRUE(vcl::FileExists(after));
  EXPECT_TRUE(form_->StepBox("FilesCB")->Visible());
  EXPECT_FALSE(form_->StepBox("FilesCB")->Checked());
  EXPECT_FALSE(form_->ProgressBar()->Visible());
  EXPECT_FALSE(form_->StepBox("INIFilesCB")->Visible());
  EXPECT_TRUE(tests::KeyExists(kRecord + "\\Files"));
}

// The form's texts are in code page 1250, whatever code page the machine has.
class FormTexts : public tests::UninstallerTest, public testing::WithParamInterface<const char*> {
protected:
  FormTexts() : UninstallerTest("win98", {{"Windows", "AnsiCodePage", GetParam()}}) {}
};

TEST_P(FormTexts, ShowPolishOnEveryProfile) {
  auto shown = [&](const char* name) {
    auto* label = form_->FindComponent(name)->As<vcl::TLabel>();
    return label->Font()->ScreenText(label->Caption());
  };
  EXPECT_EQ(shown("Label1"), "Aby usun\u0105\u0107 program z Twojego komputera, kliknij &Start.");
  EXPECT_EQ(shown("lblActiveX"), " Sk\u0142adniki ActiveX/OCX");
}

INSTANTIATE_TEST_SUITE_P(CodePages, FormTexts, testing::Values("1252", "1250", "1251"));

TEST(DeleteFileAtReboot, WindowsNineFiveGoesBelowTheRenameHeaderOfWininit) {
  tests::TempMachine machine;
  std::string wininit = machine.Host("C:\\WINDOWS") + "/WININIT.INI";
  std::ofstream(wininit) << "[other]\r\nx=y\r\n[rename]\r\nNUL=C:\\OLD.TXT\r\n";
  uninstaller::DeleteFileAtReboot("C:\\WINDOWS\\a.txt");
  EXPECT_EQ(tests::FileLines(wininit),
            (std::vector<std::string>{"[other]", "x=y", "[rename]", "Nul=C:\\WINDOWS\\a.txt", "NUL=C:\\OLD.TXT"}));
}

TEST(DeleteFileAtReboot, NtRecordsAPendingDeletion) {
  tests::TempMachine machine("nt4");
  std::ofstream(machine.Host("C:\\") + "/gone.txt") << "x";
  uninstaller::DeleteFileAtReboot("C:\\gone.txt");
  std::ostringstream boot;
  win::BootMachine(boot);
  EXPECT_FALSE(vcl::FileExists("C:\\gone.txt"));
}

}  // namespace
