#include "tests/uninstaller/fixture.h"
#include <filesystem>

#include "support/routines_API.h"
#include "support/routines_ExpandPaths.h"
#include "win/files.h"
#include "win/registry.h"

using tests::kRecord;
using tests::kSharedDLLs;

namespace {

class Files : public tests::UninstallerTest {};

TEST_F(Files, SharedCountsDecideWhetherToAskAndDelete) {
  std::string shared = MakeFile("C:\\Prod\\Shared Library.dll");
  std::string single = MakeFile("C:\\Prod\\single.dll");
  std::string plain = MakeFile("C:\\Prod\\plain.txt");
  support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, support::ShortPathOf(shared), 3);
  support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, single, 1);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "Entries", "3");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", shared);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File2", single);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files1", "File1", plain);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files3", "File1", plain);
  for (const char* key : {"\\Files1", "\\Files3"}) support::RegWriteString(support::hkLocalMachine, kRecord + key, "Entries", "1");
  std::string singleShort = support::ShortPathOf(single);  // the name the count is found under
  Script({"Yes"});
  form_->RemoveFiles();
  EXPECT_TRUE(vcl::FileExists(shared));
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, support::ShortPathOf(shared), 0), 2);
  EXPECT_FALSE(vcl::FileExists(single));
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, single, -1), -1);
  EXPECT_FALSE(vcl::FileExists(plain));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Uninstall has determined that the file " + singleShort +
                                                 " is no longer used by an application. Is it o.k. to delete it?\tYes"});
  // The listings stay until the directories are gone, so that a rerun finds them; the
  // walk stops at the gap.
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, kRecord + "\\Files", "Entries", "none"), "none");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, kRecord + "\\Files1", "Entries", "none"), "none");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, kRecord + "\\Files3", "Entries", "none"), "1");
  EXPECT_EQ(form_->Directories()->Count(), 1);
  EXPECT_EQ(form_->Directories()->Strings(0), "C:\\PROD");
  form_->RemoveDirectories();
  EXPECT_TRUE(vcl::DirectoryExists("C:\\Prod"));  // still holds the shared file
}

// In folders with long names the short path differs from the long one in every
// component: a count under it is found for its own file only.
TEST_F(Files, CountsUnderShortPathsOfLongFoldersAreFound) {
  const std::string shared = MakeFile("C:\\Program Files\\Kelbo Shared\\Shared Library.dll");
  const std::string beside = MakeFile("C:\\Program Files\\Kelbo Shared\\Beside Library.dll");
  const std::string single = MakeFile("C:\\Program Files\\Kelbo Other\\Other Library.dll");
  ASSERT_NE(support::ShortPathOf(shared).find("~"), std::string::npos);
  support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, support::ShortPathOf(shared), 3);
  support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, single, 1);
  int n = 0;
  for (const std::string& file : {shared, beside, single})
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File" + std::to_string(++n), file);
  Script({"Yes"});
  form_->RemoveFiles();
  EXPECT_TRUE(vcl::FileExists(shared));
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, support::ShortPathOf(shared), 0), 2);
  EXPECT_FALSE(vcl::FileExists(beside));
  EXPECT_FALSE(vcl::FileExists(single));
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, single, -1), -1);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Uninstall has determined that the file " + single +
                                                 " is no longer used by an application. Is it o.k. to delete it?\tYes"});
}

TEST_F(Files, UnansweredQuestionFailsAtOnceNamingIt) {
  std::string file = MakeFile("C:\\Prod\\one.dll");
  support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, file, 1);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", file);
  try {
    form_->RemoveFiles();
    FAIL() << "no error";
  } catch (const win::EScriptError& e) {
    EXPECT_NE(e.Message().find("Uninstall has determined that the file"), std::string::npos) << e.Message();
  }
  EXPECT_TRUE(vcl::FileExists(file));
}

TEST_F(Files, InProcessServerIsUnregisteredThenAskedAboutAndDeleted) {
  std::string server = "C:\\Prod\\server.dll";
  vcl::ForceDirectories("C:\\Prod");
  std::filesystem::copy_file(TEST_SERVER_PATH, machine_.Host(server));
  std::string marker = machine_.Root() + "/unregistered";
  ::setenv("UNREGISTER_MARKER", marker.c_str(), 1);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\ActiveX", "Entries", "2");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\ActiveX", "File1", server + ";0");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\ActiveX", "File2", "C:\\Prod\\gone.ocx");
  Script({"Yes", "No"});
  form_->RemoveActiveX();
  ::unsetenv("UNREGISTER_MARKER");
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_FALSE(vcl::FileExists(server));
  EXPECT_EQ(Messages().size(), 2u);  // the missing file without a kind is asked about too
}

}  // namespace

namespace {

// A file's count goes only once the file is gone or its deletion at the restart is
// scheduled; a file that cannot be deleted keeps its count.
TEST_F(Files, ACountGoesOnlyWithItsFile) {
  std::string free = MakeFile("C:\\Prod\\free.dll");
  std::string readOnly = MakeFile("C:\\Prod\\readonly.dll");
  std::string inUse = MakeFile("C:\\Prod\\inuse.dll");
  for (const std::string& file : {free, readOnly, inUse})
    support::RegWriteInteger(support::hkLocalMachine, kSharedDLLs, file, 1);
  win::SetFileAttributes(readOnly.c_str(), win::FILE_ATTRIBUTE_READONLY);
  win::HANDLE held = win::CreateFile(inUse.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, win::INVALID_HANDLE_VALUE);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", free);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File2", readOnly);
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File3", inUse);
  Script({"Yes", "Yes", "Yes"});
  form_->RemoveFiles();
  win::CloseHandle(held);
  EXPECT_FALSE(vcl::FileExists(free));
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, free, -1), -1);
  EXPECT_TRUE(vcl::FileExists(readOnly));
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, readOnly, -1), 1);
  EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs, inUse, -1), -1);
  EXPECT_EQ(tests::FileLines(machine_.Host("C:\\WINDOWS\\WININIT.INI")),
            (std::vector<std::string>{"[RENAME]", "Nul=" + support::ShortPathOf(inUse)}));
}

// Collected directories go deepest first, each tried once; their parents stay, as no
// recorded file named them (a folder the product was installed below, say), and so do
// the machine's own folders.
TEST_F(Files, OnlyTheFoldersOfRecordedFilesGo) {
  win::WriteProfileRegistry();  // the folders' registry values, as `machine init` writes them
  const std::vector<std::string> files = {
      MakeFile("C:\\Program Files\\Kelbonar\\Demo\\bin\\x\\deep.txt"),
      MakeFile("C:\\Program Files\\Kelbonar\\Demo\\app.exe"),
      MakeFile("C:\\WINDOWS\\Start Menu\\Programs\\Demo\\App.lnk"),
      MakeFile("C:\\WINDOWS\\Desktop\\App.lnk"),
      MakeFile("C:\\WINDOWS\\SYSTEM\\demo.dll"),
      MakeFile("C:\\Data\\Keep\\sub\\demo.dat"),
      MakeFile("C:\\demo.ini"),
  };
  MakeFile("C:\\Data\\Keep\\mine.txt");
  for (size_t i = 0; i < files.size(); ++i)
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File" + std::to_string(i + 1), files[i]);
  form_->RemoveFiles();
  form_->RemoveDirectories();
  for (const char* gone : {"C:\\Program Files\\Kelbonar\\Demo\\bin\\x", "C:\\WINDOWS\\Start Menu\\Programs\\Demo",
                           "C:\\Data\\Keep\\sub"})
    EXPECT_FALSE(vcl::DirectoryExists(gone)) << gone;
  for (const char* kept : {"C:\\Program Files\\Kelbonar\\Demo\\bin", "C:\\Program Files\\Kelbonar", "C:\\Program Files",
                           "C:\\WINDOWS\\Start Menu\\Programs", "C:\\WINDOWS\\Desktop", "C:\\WINDOWS\\SYSTEM",
                           "C:\\Data\\Keep", "C:\\"})
    EXPECT_TRUE(vcl::DirectoryExists(kept)) << kept;
}

// The folders of recorded files go in whatever order the files come: into a subfolder
// and back, into a folder whose name starts as the last one's or is as long, a file whose
// name does.
TEST_F(Files, EveryFolderOfTheRecordGoesWhateverTheOrderOfItsFiles) {
  const std::vector<std::string> files = {
      MakeFile("C:\\Prod\\a.txt"), MakeFile("C:\\Prod\\sub\\b.txt"), MakeFile("C:\\Prod\\c.txt"),
      MakeFile("C:\\Prodfile.txt"), MakeFile("C:\\Prox\\d.txt"),     MakeFile("C:\\Prox2\\e.txt"),
      MakeFile("C:\\Other\\f.txt"), MakeFile("C:\\Other\\deeper\\g.txt"),
  };
  for (size_t i = 0; i < files.size(); ++i)
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File" + std::to_string(i + 1), files[i]);
  // A colon ends a folder's name for ExtractFileDir as a backslash does.
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "Colon", "C:\\Other\\deeper\\x:y");
  form_->RemoveFiles();
  form_->RemoveDirectories();
  for (const char* gone : {"C:\\Prod\\sub", "C:\\Prod", "C:\\Prox", "C:\\Prox2", "C:\\Other\\deeper", "C:\\Other"})
    EXPECT_FALSE(vcl::DirectoryExists(gone)) << gone;
  // Asked about, and kept: a drive's root, a name Windows refuses.
  for (const char* asked : {"C:\\", "C:\\OTHER\\DEEPER\\X:"}) EXPECT_GE(form_->Directories()->IndexOf(asked), 0) << asked;
}

// A folder of the user's shell folders stays, also when the user may only read them.
TEST_F(Files, ShellFoldersTheUserMayOnlyReadAreKept) {
  win::WriteProfileRegistry();
  support::RegWriteString(support::hkCurrentUser, support::kShellFoldersKey, "Personal", "C:\\My Documents");
  ASSERT_TRUE(win::SetRegistryKeyRights(win::HKEY_CURRENT_USER, support::kShellFoldersKey + 1, win::KEY_READ));
  const std::string file = MakeFile("C:\\My Documents\\demo.dat");
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File1", file);
  form_->RemoveFiles();
  form_->RemoveDirectories();
  EXPECT_FALSE(vcl::FileExists(file));
  EXPECT_TRUE(vcl::DirectoryExists("C:\\My Documents"));
}

// The shell's folders stay as the folder functions read their values: names in any
// case, expandable text, a missing Programs value below the Start Menu's, and the
// default for an empty value or one that is no text.
TEST_F(Files, ShellFoldersStayAsTheirValuesAreRead) {
  win::WriteProfileRegistry();
  support::RegDeleteKeyTree(support::hkCurrentUser, support::kShellFoldersKey);
  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, support::kShellFoldersKey + 1, 0, nullptr,
                                win::REG_OPTION_NON_VOLATILE, win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
            win::ERROR_SUCCESS);
  const auto set = [key](const char* name, win::DWORD type, const std::string& data) {
    win::RegSetValueEx(key, name, 0, type, reinterpret_cast<const win::BYTE*>(data.c_str()),
                       static_cast<win::DWORD>(data.size() + 1));
  };
  set("start menu", win::REG_EXPAND_SZ, "C:\\Menus\\");
  set("Startup", win::REG_BINARY, "C:\\Bin");
  set("DESKTOP", win::REG_SZ, "");
  win::RegCloseKey(key);
  const std::vector<std::string> kept = {"C:\\Menus", "C:\\Menus\\Programs", "C:\\WINDOWS\\Startup",
                                         "C:\\WINDOWS\\Desktop"};
  int n = 0;
  for (const std::string& dir : kept)
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File" + std::to_string(++n),
                            MakeFile(dir + "\\app.lnk"));
  support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "Bin", MakeFile("C:\\Bin\\app.dat"));
  form_->RemoveFiles();
  form_->RemoveDirectories();
  for (const std::string& dir : kept) EXPECT_TRUE(vcl::DirectoryExists(dir)) << dir;
  EXPECT_FALSE(vcl::DirectoryExists("C:\\Bin"));
}

// Before value i of n the bar stands at i / (n - 1) x 100, halves to even.
TEST_F(Files, ProgressMovesEvenlyOverTheValues) {
  static std::vector<int> positions;
  static uninstaller::TForm1* form;
  positions.clear();
  form = form_;
  void (*record)() = [] { positions.push_back(form->ProgressBar()->Position()); };
  ::setenv("UNREGISTER_CALLBACK", std::to_string(reinterpret_cast<uintptr_t>(record)).c_str(), 1);
  vcl::ForceDirectories("C:\\Prod");
  for (int i = 0; i < 9; ++i) {
    std::string server = "C:\\Prod\\server" + std::to_string(i) + ".dll";
    std::filesystem::copy_file(TEST_SERVER_PATH, machine_.Host(server));
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\ActiveX", "File" + std::to_string(i), server + ";0");
  }
  Script(std::vector<std::string>(9, "Yes"));
  form_->RemoveActiveX();
  ::unsetenv("UNREGISTER_CALLBACK");
  EXPECT_EQ(positions, (std::vector<int>{0, 12, 25, 38, 50, 62, 75, 88, 100}));
}

}  // namespace

namespace {

// A removed file takes its Fonts and Help registrations along; values naming other
// files, and those of a shared file that stays, are kept.
TEST_F(Files, RegistrationsOfRemovedFilesGo) {
  const std::string fonts = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
  const std::string help = "\\SOFTWARE\\Microsoft\\Windows\\Help";
  const std::string font = MakeFile("C:\\Prod\\KELBSYM1.TTF"), inFonts = MakeFile("C:\\WINDOWS\\FONTS\\PROD.TTF");
  const std::string hlp = MakeFile("C:\\Prod\\Prod.hlp"), shared = MakeFile("C:\\Prod\\Shared.hlp");
  support::RegWriteInteger(support::hkLocalMachine, tests::kSharedDLLs, shared, 2);
  const std::pair<std::string, std::string> fontValues[] = {
      {"Prod Symbol", "c:\\prod\\kelbsym1.ttf"}, {"Prod", "PROD.TTF"}, {"Other", "C:\\Other\\KELBSYM1.TTF"},
      {"Bare", "KELBSYM1.TTF"}};
  for (const auto& [name, data] : fontValues) support::RegWriteString(support::hkLocalMachine, fonts, name, data);
  support::RegWriteString(support::hkLocalMachine, help, "PROD.HLP", "C:\\Prod\\");
  support::RegWriteString(support::hkLocalMachine, help, "SHARED.HLP", "C:\\Prod");
  support::RegWriteString(support::hkLocalMachine, help, "KELBSYM1.TTF", "C:\\Elsewhere");
  int n = 0;
  for (const std::string& file : {font, inFonts, hlp, shared})
    support::RegWriteString(support::hkLocalMachine, kRecord + "\\Files", "File" + std::to_string(++n), file);
  form_->RemoveFiles();
  for (const char* gone : {"Prod Symbol", "Prod"})
    EXPECT_EQ(support::RegReadString(support::hkLocalMachine, fonts, gone, "<none>"), "<none>") << gone;
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, fonts, "Other", ""), "C:\\Other\\KELBSYM1.TTF");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, fonts, "Bare", ""), "KELBSYM1.TTF");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, help, "PROD.HLP", "<none>"), "<none>");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, help, "SHARED.HLP", ""), "C:\\Prod");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, help, "KELBSYM1.TTF", ""), "C:\\Elsewhere");
}

}  // namespace
