#include <sstream>
#include <string>
#include <vector>

#include "engine/cmp_TFileContainer.h"
#include "engine/cmp_TInstallFont.h"
#include "engine/routines_InstallState.h"
#include "engine/routines_UninstallRecord.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"
#include "support/routines_ExpandPaths.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "tests/engine/engine_fixture.h"
#include "vcl/file_stream.h"
#include "vcl/sysutils_files.h"
#include "win/fonts.h"
#include "win/restart.h"

namespace {

using namespace engine;
using tests::Put;

constexpr const char* kFontsKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
const std::string kTrueType("\x00\x01\x00\x00 glyphs", 11);

AnsiString FontsValue(const AnsiString& name) {
  return support::RegReadString(support::hkLocalMachine, kFontsKey, name, "<none>");
}

class InstallFontTest : public tests::EngineTest {
protected:
  void SetUp() override {
    tests::EngineTest::SetUp();
    TCustomInstall* driver = Driver();
    driver->SetArchiveFileType(nullptr);
    driver->SetArchiveFile("C:\\build\\main.1");
    dir_ = TInstallDirectory::Create(Form);
    dir_->SetName("Dir");
    dir_->SetContainer(driver);
  }
  // The source C:\src\name holding content, archived as a file of class cls, to be
  // installed into destDir.
  TCustomInstallFile* Archived(vcl::TClass cls, const AnsiString& name, const std::string& content,
                               const AnsiString& destDir) {
    Put("C:\\src\\" + name, content);
    TCustomInstallFile* file = TCustomInstallFile::CreateInContainer(cls, Form, "C:\\src\\" + name, dir_);
    file->SetArchiveFileType(nullptr);
    file->SetArchiveFile("C:\\build\\main.1");
    file->SetDestDirType(nullptr);
    file->SetDestDir(destDir);
    file->AddToArchive = archive::lzcOnlyAdd;
    file->SetState(ifsCompress);
    file->ReadInfoFromArchive();
    return file;
  }
  // The font SYMBOL.TTF, archived, to be installed into destDir.
  TInstallFont* Font(const AnsiString& destDir) {
    auto* font = static_cast<TInstallFont*>(Archived(TInstallFont::StaticClass(), "SYMBOL.TTF", kTrueType, destDir));
    font->SetName("Font1");
    font->FontName = "Symbol (TrueType)";
    return font;
  }
  bool Loaded(const std::string& path) {
    for (const std::string& loaded : win::LoadedFontResources())
      if (rtl::AnsiSameText(loaded, path)) return true;
    return false;
  }

  TInstallDirectory* dir_ = nullptr;
};

TEST_F(InstallFontTest, EachInstallationAddsANewlyNumberedFile) {
  AnsiString fonts = support::GetFontsDir();
  TInstallFont* font = Font(fonts);
  Put(support::AddTrailingBackslash(fonts) + "SYMBOL.TTF", "an older font");
  font->Install();
  EXPECT_EQ(font->DestName(), "SYMBOL1.TTF");
  EXPECT_EQ(FontsValue("Symbol (TrueType)"), "SYMBOL1.TTF");
  EXPECT_TRUE(Loaded(support::AddTrailingBackslash(fonts) + "SYMBOL1.TTF"));

  font->SetDestName("SYMBOL.TTF");  // the same installation once more
  font->Install();
  EXPECT_EQ(font->DestName(), "SYMBOL2.TTF");
  EXPECT_EQ(FontsValue("Symbol (TrueType)"), "SYMBOL2.TTF");
  EXPECT_TRUE(vcl::FileExists(support::AddTrailingBackslash(fonts) + "SYMBOL1.TTF"));
  EXPECT_TRUE(vcl::FileExists(support::AddTrailingBackslash(fonts) + "SYMBOL2.TTF"));
  EXPECT_EQ(tests::FileContent(support::AddTrailingBackslash(fonts) + "SYMBOL.TTF"), "an older font");
}

// A reinstall finds the product's earlier copy in its record: the same bytes keep that
// copy, other bytes take a free name.
TEST_F(InstallFontTest, AReinstallOfTheSameFontKeepsTheRecordedCopy) {
  const AnsiString fonts = support::AddTrailingBackslash(support::GetFontsDir());
  const AnsiString record = AnsiString(kUninstallKey) + "Product";
  for (bool same : {true, false}) {
    SCOPED_TRACE(same);
    support::RegDeleteKeyTree(support::hkLocalMachine, record);
    for (const char* name : {"SYMBOL1.TTF", "SYMBOL2.TTF"}) vcl::DeleteFile(fonts + name);
    TInstallFont* font = Font(fonts);
    font->Install();
    font->WriteUninstallInfo(record);
    ASSERT_EQ(font->DestName(), "SYMBOL1.TTF");
    if (!same) Put(fonts + "SYMBOL1.TTF", "another font");
    StartUninstallRecordRun();  // the reinstall
    font->SetDestName("SYMBOL.TTF");
    font->Install();
    EXPECT_EQ(font->DestName(), same ? "SYMBOL1.TTF" : "SYMBOL2.TTF");
    EXPECT_EQ(FontsValue("Symbol (TrueType)"), font->DestName());
    EXPECT_EQ(vcl::FileExists(fonts + "SYMBOL2.TTF"), !same);
    EXPECT_EQ(tests::FileContent(fonts + font->DestName()), kTrueType);
    vcl::Free(font);
  }
}

// A font beside an existing font in use takes a free name at once: nothing waits for
// the restart, and the boot leaves both fonts as they are.
TEST_F(InstallFontTest, FontBesideAFontInUseNeedsNoRestart) {
  TInstallFont* font = Font("C:\\Prod");
  Put("C:\\Prod\\SYMBOL.TTF", "an older font");
  win::HANDLE lock = vcl::FileOpen("C:\\Prod\\SYMBOL.TTF", vcl::fmOpenRead | vcl::fmShareExclusive);
  ASSERT_NE(lock, win::INVALID_HANDLE_VALUE);
  font->Install();
  vcl::FileClose(lock);
  EXPECT_EQ(font->DestName(), "SYMBOL1.TTF");
  EXPECT_FALSE(font->InUse);
  EXPECT_FALSE(TheInstall->Reboot);
  std::ostringstream bootLog;
  win::BootMachine(bootLog);
  EXPECT_EQ(bootLog.str(), "");
  EXPECT_EQ(tests::FileContent("C:\\Prod\\SYMBOL.TTF"), "an older font");
  EXPECT_EQ(tests::FileContent("C:\\Prod\\SYMBOL1.TTF"), kTrueType);
  EXPECT_EQ(FontsValue("Symbol (TrueType)"), "C:\\Prod\\SYMBOL1.TTF");
}

TEST_F(InstallFontTest, FontOutsideTheFontsDirectoryIsListedByItsFullPath) {
  TInstallFont* font = Font("C:\\Prod");
  font->Install();
  EXPECT_EQ(FontsValue("Symbol (TrueType)"), "C:\\Prod\\SYMBOL1.TTF");
  // The font file is recorded in the uninstall record like any other file.
  font->WriteUninstallInfo("\\Software\\Record");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, "\\Software\\Record\\Files", "File1", ""),
            "C:\\Prod\\SYMBOL1.TTF");
}

TEST_F(InstallFontTest, SkippedFontWithoutAFileCannotBeRegistered) {
  TInstallFont* font = Font("C:\\Prod");
  font->OnBeforeInstall = [](TCustomInstallFile*) { throw rtl::EAbort("skip"); };
  try {
    font->Install();
    ADD_FAILURE();
  } catch (const IEInstallFont& e) {
    EXPECT_EQ(e.Message(), "Could not install the font Symbol (TrueType). Component: Font1");
  }
  EXPECT_EQ(FontsValue("Symbol (TrueType)"), "<none>");
}

// An earlier copy counts only when the record listed it before this run and no other
// file of the definition goes there: the font's own copy of an earlier run. Another
// file of the font's name, in this run or an earlier one, leaves the font its own copy.
TEST_F(InstallFontTest, OnlyTheFontsOwnEarlierCopyIsKept) {
  const AnsiString record = UninstallRecordKey();
  struct Case {
    bool earlierRun, fileStaysInDefinition, kept;
  };
  for (const Case c : {Case{false, true, false}, Case{false, false, false}, Case{true, true, false},
                       Case{true, false, true}}) {
    SCOPED_TRACE(std::to_string(c.earlierRun) + std::to_string(c.fileStaysInDefinition));
    support::RegDeleteKeyTree(support::hkLocalMachine, record);
    for (const char* name : {"SYMBOL.TTF", "SYMBOL1.TTF"}) vcl::DeleteFile(AnsiString("C:\\Prod\\") + name);
    StartUninstallRecordRun();
    TCustomInstallFile* file = Archived(TInstallFile::StaticClass(), "PLAIN.TTF", kTrueType, "C:\\Prod");
    file->SetDestName("SYMBOL.TTF");
    file->Process();
    ASSERT_EQ(UninstallFiles(record), std::vector<AnsiString>{"C:\\Prod\\SYMBOL.TTF"});
    if (c.earlierRun) StartUninstallRecordRun();
    if (!c.fileStaysInDefinition) vcl::Free(file);
    TInstallFont* font = Font("C:\\Prod");
    font->Process();
    const AnsiString own = c.kept ? "C:\\Prod\\SYMBOL.TTF" : "C:\\Prod\\SYMBOL1.TTF";
    EXPECT_EQ(FontsValue("Symbol (TrueType)"), own);
    EXPECT_EQ(UninstallFiles(record), (std::vector<AnsiString>{"C:\\Prod\\SYMBOL.TTF", own}));
    EXPECT_EQ(vcl::FileExists("C:\\Prod\\SYMBOL1.TTF"), !c.kept);
    vcl::Free(font);
    if (c.fileStaysInDefinition) vcl::Free(file);
  }
}

// While each file is written, the record already names it: the plain files ahead of
// their turn, a font under its numbered name, a shared file with its count raised. A
// file listed ahead that then writes nothing is taken out again.
TEST_F(InstallFontTest, TheRecordNamesEachFileBeforeItIsWritten) {
  const AnsiString record = UninstallRecordKey();
  const AnsiString kSharedDLLs = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  // Made last first: a container walks the newest of a type first.
  TCustomInstallFile* shared = Archived(TInstallFile::StaticClass(), "S.DLL", "shared", "C:\\Prod");
  shared->SetName("Shared");
  shared->UpdateDLLCounter = true;
  TInstallFont* font = Font("C:\\Prod");
  TCustomInstallFile* skipped = Archived(TInstallFile::StaticClass(), "B.DAT", "b", "C:\\Prod");
  skipped->SetName("Skipped");
  skipped->OnBeforeInstall = [](TCustomInstallFile*) { throw rtl::EAbort("skip"); };
  TCustomInstallFile* plain = Archived(TInstallFile::StaticClass(), "A.DAT", "a", "C:\\Prod");
  plain->SetName("Plain");
  std::vector<std::string> seen;
  for (TCustomInstallFile* file : {shared, static_cast<TCustomInstallFile*>(font), plain})
    file->OnStatus = [&, file](TCustomInstallFile*, int, int) {
      std::string listed = file->Name() + ":";
      for (const AnsiString& path : UninstallFiles(record)) listed += " " + path;
      if (file == shared)
        listed += " count " + std::to_string(support::RegReadInteger(support::hkLocalMachine, kSharedDLLs,
                                                                     shared->GetFullDestPath(), 0));
      if (seen.empty() || seen.back() != listed) seen.push_back(listed);
    };
  for (TCustomInstallFile* file : {plain, skipped, static_cast<TCustomInstallFile*>(font), shared}) file->Process();
  const std::string a = "C:\\Prod\\A.DAT", b = "C:\\Prod\\B.DAT", symbol = "C:\\Prod\\SYMBOL1.TTF",
                    s = "C:\\Prod\\S.DLL";
  EXPECT_EQ(seen, (std::vector<std::string>{plain->Name() + ": " + a + " " + b,
                                            font->Name() + ": " + a + " " + symbol,
                                            shared->Name() + ": " + a + " " + symbol + " " + s + " count 1"}));
  EXPECT_EQ(UninstallFiles(record), (std::vector<AnsiString>{a, symbol, s}));
  EXPECT_FALSE(vcl::FileExists(b));
}

TEST_F(InstallFontTest, StartValuesAndFileType) {
  TInstallFont* font = TInstallFont::Create(Form);
  EXPECT_EQ(font->FontName, "A New Font");
  EXPECT_EQ(font->RegisteredType(), rtFile);
  for (TInstallFileType type : {iftJustADLL, iftSystemWideDLL, iftVendorSharedDLL}) {
    font->SetFileType(type);
    EXPECT_EQ(font->FileType(), iftNormal);
  }

  // A stored font keeps iftNormal too.
  ReadIntoForm(
      "object Form1: TForm\n"
      "  object Stored: TInstallFont\n"
      "    FontName = 'Stored Font'\n"
      "    FileType = iftSystemWideDLL\n"
      "    Order = -1\n"
      "  end\n"
      "end\n");
  auto* stored = static_cast<TInstallFont*>(Form->FindComponent("Stored"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->FontName, "Stored Font");
  EXPECT_EQ(stored->FileType(), iftNormal);
}

}  // namespace
