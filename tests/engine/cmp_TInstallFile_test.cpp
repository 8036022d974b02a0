/*
 * Tests the install-file component from its definition to its installation. This covers how a
 * name, type or destination type derives the other properties, how files join a container and get
 * unique ids, how the build side reads source information and compresses, and how the install side
 * extracts, replaces, defers files in use to a restart and records what it wrote. InstallFileTest
 * gives each test a driver whose archive is C:\build\main.1. InstallStepTest adds a TCodeLog
 * directory under that driver and the Archived helper, which compresses a source file and reads
 * its archive information back, so Install can run at once. TCodeLog and TRegisteringFile let
 * tests watch the codes a directory receives, and count or fail server registration.
 */
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/routines_ArchiveFiles.h"
#include "engine/cmp_TFileContainer.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_InstallState.h"
#include "tests/engine/engine_fixture.h"
#include "vcl/application.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "rtl/strings.h"
#include "vcl/file_stream.h"
#include "vcl/writer.h"
#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "win/files.h"
#include "win/profile_api.h"
#include "win/registry.h"
#include "win/restart.h"
#include "win/script.h"

namespace {

using namespace engine;
using tests::Put;
using tests::EngineTest;

// Each test gets a driver from the base fixture whose archive is the literal path C:\build\main.1.
class InstallFileTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The archive type is cleared before the path, so the literal path is used as the archive.
    driver = Driver();
    driver->SetArchiveFileType(nullptr);
    driver->SetArchiveFile("C:\\build\\main.1");
  }
  // The file is in no container; an empty name leaves the component unnamed, and unnamed files
  // still take unique ids.
  TCustomInstallFile* NewFile(const std::string& name = "") {
    TCustomInstallFile* file = TInstallFile::Create(Form);
    if (!name.empty()) file->SetName(name);
    return file;
  }

  TCustomInstall* driver = nullptr;
};

// Setting a name, a type or a destination type also rewrites help registration, the ActiveX flag,
// the file type, the overwrite mode, DLL counting and the destination.
TEST_F(InstallFileTest, SettingOnePropertyDerivesTheOthers) {
  TCustomInstallFile* file = NewFile("F");
  file->SetDestName("KEEP.TXT");
  file->SetFileName(" ");
  EXPECT_EQ(file->DestName(), "KEEP.TXT");  // a blank name leaves DestName
  // A .HLP name turns RegisterAsHelp on and copies the name into DestName, but does not make the
  // file ActiveX.
  file->SetFileName("HELP.HLP");
  EXPECT_TRUE(file->RegisterAsHelp);
  EXPECT_EQ(file->DestName(), "HELP.HLP");
  EXPECT_FALSE(file->GetActiveX());

  file->SetDestDir("\\docs");
  // An .OCX name does the opposite: help off and ActiveX on. It also makes a system-wide DLL with
  // version-date overwriting and counting, which moves the file to the system specifier and clears
  // the literal \docs.
  file->SetFileName("X.OCX");
  EXPECT_FALSE(file->RegisterAsHelp);
  EXPECT_TRUE(file->GetActiveX());
  EXPECT_EQ(file->FileType(), iftSystemWideDLL);
  EXPECT_TRUE(file->UpdateDLLCounter);
  EXPECT_EQ(file->OverwriteMode, support::owVersionDate);
  EXPECT_EQ(file->DestDir(), "");
  EXPECT_EQ(file->DestDirType(), StandardSpecifier<TpsSystem>());

  // For a .dll, the type follows the destination type. The Windows directory gives iftNormal; the
  // system directory gives iftSystemWideDLL with counting. Version-date overwriting is set in both
  // cases.
  TCustomInstallFile* dll = NewFile("D");
  dll->SetFileName("x.dll");
  dll->SetDestDirType(StandardSpecifier<TpsWindow>());
  EXPECT_EQ(dll->OverwriteMode, support::owVersionDate);
  EXPECT_EQ(dll->FileType(), iftNormal);
  dll->SetDestDirType(StandardSpecifier<TpsSystem>());
  EXPECT_EQ(dll->FileType(), iftSystemWideDLL);
  EXPECT_TRUE(dll->UpdateDLLCounter);

  // Setting the type directly, even for a .txt name, sets version-date overwriting and a
  // destination. Application-specific DLLs get the main install dir, vendor DLLs get common files
  // with counting, and both get DestDir \System. iftJustADLL keeps the literal \mine with no
  // specifier.
  struct Case {
    TInstallFileType type;
    const char* destDir;
    TCustomPathSpecifier* destDirType;
    bool counter;
  } cases[] = {
      {iftApplicationSpecificDLL, "\\System", StandardSpecifier<TpsMainInstall>(), false},
      {iftVendorSharedDLL, "\\System", StandardSpecifier<TpsCommonFiles>(), true},
      {iftJustADLL, "\\mine", nullptr, false},
  };
  for (const Case& c : cases) {
    TCustomInstallFile* typed = NewFile();
    typed->SetFileName("lib.txt");
    typed->SetDestDir("\\mine");
    typed->SetFileType(c.type);
    EXPECT_EQ(typed->OverwriteMode, support::owVersionDate) << c.type;
    EXPECT_EQ(typed->DestDir(), c.destDir) << c.type;
    EXPECT_EQ(typed->DestDirType(), c.destDirType) << c.type;
    EXPECT_EQ(typed->UpdateDLLCounter, c.counter) << c.type;
  }
}

// CreateInContainer splits the source path into IncludeFromDir and FileName. A second file whose
// source path differs only in case is a duplicate. A container that is not a file container is
// refused by a different exception.
TEST_F(InstallFileTest, ContainerMustBeAFileContainerWithoutDuplicates) {
  TCustomInstallFile* first = TCustomInstallFile::CreateInContainer(TInstallFile::StaticClass(), Form,
                                                                    "C:\\src\\a.txt", driver);
  first->SetName("First");
  EXPECT_EQ(first->IncludeFromDir(), "C:\\src");
  EXPECT_EQ(first->FileName(), "a.txt");
  EXPECT_EQ(first->GetSourcePath(), "C:\\src\\a.txt");
  TCustomInstallFile* second = NewFile("Second");
  second->SetFileName("A.TXT");
  second->SetIncludeFromDir("c:\\SRC");
  try {
    second->SetContainer(driver);
    ADD_FAILURE();
  } catch (const IEfcDuplicateFile& e) {
    EXPECT_EQ(e.Message(), "There is already a file with the name :c:\\SRC\\A.TXT");
  }
  // The refused SetContainer leaves the file outside any container.
  EXPECT_EQ(second->Container(), nullptr);
  try {
    second->SetContainer(first);
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    EXPECT_EQ(e.Message(),
              "The following TInstallFile component Second requires the Container property to be a component "
              "descended from the TFileContainer component");
  }
  second->SetFileName("b.txt");
  second->SetContainer(driver);
  // A rename that would clash inside the container throws and keeps the old name.
  EXPECT_THROW(second->SetFileName("a.txt"), IEfcDuplicateFile);
  EXPECT_EQ(second->FileName(), "b.txt");
}

TEST_F(InstallFileTest, StoredIdsAreKeptAndFreedIdsReused) {
  std::string text = "object Form1: TForm\n";
  // 23 definitions with ids 0 to 22, all with the same source path in one container. The load is
  // expected to accept the duplicates.
  for (int id = 0; id <= 22; ++id) {
    std::string n = std::to_string(id);
    text += "  object F" + n + ": TInstallFile\n    Container = Install1\n    FileName = 'same.txt'\n"
            "    UniqueID = " + n + "\n  end\n";
  }
  text += "end\n";
  ReadIntoForm(text);  // the same source path twice while loading raises nothing
  auto* five = static_cast<TCustomInstallFile*>(Form->FindComponent("F5"));
  ASSERT_TRUE(five);
  EXPECT_EQ(five->UniqueID, 5);
  EXPECT_EQ(driver->InstallFileCount(), 23);
  // With 0 to 22 taken, the next new file gets 23. Once F5 is freed, the next one gets 5: the
  // lowest free id is handed out.
  EXPECT_EQ(NewFile()->UniqueID, 23);
  five->Free();
  EXPECT_EQ(NewFile()->UniqueID, 5);

  // The form is written back to text, and F7's block, cut at the first "end" after it, must still
  // carry UniqueID = 7.
  vcl::TMemoryStream* stream = vcl::TMemoryStream::Create();
  vcl::WriteComponentText(*stream, Form);
  std::string written(reinterpret_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
  stream->Free();
  size_t start = written.find("object F7: TInstallFile");
  ASSERT_NE(start, std::string::npos) << written;
  std::string f7 = written.substr(start, written.find("end", start) - start);
  EXPECT_NE(f7.find("UniqueID = 7"), std::string::npos) << f7;

  // Of the files read with the same path the first helper answers, then the next.
  TCustomInstallFile* first = driver->FindFileByPath("SAME.TXT");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Name(), "F22") << "a new file goes before the others";
  first->Free();
  // After the first match is freed, the lookup answers with the next one, F21. The match ignores
  // case (SAME.TXT, then same.txt).
  EXPECT_EQ(driver->FindFileByPath("same.txt")->Name(), "F21");
}

// Runs the ids out at creation, then checks that loading refuses a repeated id and one file past
// the limit.
TEST_F(InstallFileTest, IdsRunOutAndRepeatedStoredIdsAreRefused) {
  std::vector<TCustomInstallFile*> files;
  // Fills every id from 0 to MaxID inclusive, so the last file holds MaxID.
  for (int i = 0; i <= archive::TVornCompress::MaxID; ++i) files.push_back(NewFile());
  EXPECT_EQ(files.back()->UniqueID, archive::TVornCompress::MaxID);
  try {
    NewFile();
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    EXPECT_EQ(e.Message(), "An installation holds at most 2000 files: no unique id is left for another one");
  }
  // The refused file took no id from the others.
  EXPECT_THROW(NewFile(), IECustomInstallFile);
  // Freeing one file releases its id, 7, for the next new file.
  files[7]->Free();
  EXPECT_EQ(NewFile()->UniqueID, 7);
  // i advances only past components that are not install files, so the loop relies on Free
  // removing a component from the form's list.
  for (int i = 0; i < Form->ComponentCount();)
    if (Form->Components(i)->Is<TCustomInstallFile>())
      Form->Components(i)->Free();
    else
      ++i;

  // Builds a form with files F0 to F(files-1), each using its index as its id, except that the
  // last takes repeated when it is not negative. For example, (3, 1) gives the ids 0, 1, 1, so F1
  // and F2 clash.
  auto definition = [](int files, int repeated) {
    std::string text = "object Form1: TForm\n";
    for (int i = 0; i < files; ++i)
      text += "  object F" + std::to_string(i) + ": TInstallFile\n    UniqueID = " +
              std::to_string(i == files - 1 && repeated >= 0 ? repeated : i) + "\n  end\n";
    return text + "end\n";
  };
  // The second case gives MaxID+2 files with distinct ids, so the last one is past the limit and
  // is named in the message.
  struct Case {
    int files, repeated;
    const char* message;
  } cases[] = {
      {3, 1, "The install files F1 and F2 share the unique id 1"},
      {archive::TVornCompress::MaxID + 2, -1, "An installation holds at most 2000 files: F2000 is one too many"},
  };
  for (const Case& c : cases) {
    try {
      ReadIntoForm(definition(c.files, c.repeated));
      ADD_FAILURE() << c.message;
    } catch (const IECustomInstallFile& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The form is replaced after each case, so the next definition loads into an empty one.
    vcl::Free(Form);
    Form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
  }
}

// The source information comes from the file on disk; the compressed size and FileSize come back
// from the archive after compression.
TEST_F(InstallFileTest, BuildSideReadsSourceAndArchive) {
  Put("C:\\src\\a.txt", "hello archive");
  TCustomInstallFile* file =
      TCustomInstallFile::CreateInContainer(TInstallFile::StaticClass(), Form, "C:\\src\\a.txt", driver);
  file->SetName("A");
  file->ReadInfoFromFile();
  // 13 is the length of "hello archive"; no version resource, so Version is empty.
  EXPECT_EQ(file->FileSize, 13);
  EXPECT_GT(file->FileDate, 0);
  EXPECT_EQ(file->Version, "");

  std::vector<std::string> codes;
  tests::TProbe* probe = Probe("Probe", rtDialog, driver);
  (void)probe;
  file->OnBeforeCompress = [&](TCustomInstallFile*) { codes.push_back("before"); };
  file->OnAfterCompress = [&](TCustomInstallFile*) { codes.push_back("after"); };
  // Switching the state to ifsCompress compresses at once. The before and after handlers fire in
  // that order, and the state is expected back at ifsNone with ArchivedState 2.
  file->SetState(ifsCompress);
  EXPECT_EQ(codes, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(file->State(), ifsNone);
  EXPECT_EQ(file->ArchivedState, 2);

  // FileSize is zeroed, so the archive read has to restore 13 itself.
  file->FileSize = 0;
  file->ReadInfoFromArchive();
  EXPECT_TRUE(file->ArchiveInfoRead);
  EXPECT_EQ(file->FileSize, 13);
  EXPECT_GT(file->CompressedSize, 0);

  // An id the archive does not hold reads nothing.
  file->ArchiveInfoRead = false;
  file->FileSize = 99;
  file->UniqueID = 1999;
  file->ReadInfoFromArchive();
  EXPECT_FALSE(file->ArchiveInfoRead);
  EXPECT_EQ(file->FileSize, 99);
  file->UniqueID = 0;

  // With the source deleted, the message names the path and, in brackets, the component.
  vcl::DeleteFile("C:\\src\\a.txt");
  try {
    file->ReadInfoFromFile();
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    EXPECT_EQ(e.Message(),
              "Could not open or find the following file when trying to read the Size, Date, and Version "
              ":C:\\src\\a.txt (A)");
  }
}

// The record is expected to be 80 bytes: the size little-endian at offset 0, the date as an 8-byte
// double at 8, the name at 16 and the version at 56.
TEST_F(InstallFileTest, FileListRecordLayout) {
  TCustomInstallFile* file = NewFile(std::string(45, 'N'));
  // Four distinct bytes show the byte order: the record must start 04 03 02 01.
  file->FileSize = 0x01020304;
  file->FileDate = 36526.5;
  file->Version = "1.2.3.4";
  vcl::TMemoryStream* stream = vcl::TMemoryStream::Create();
  file->WriteFileListRecord(*stream);
  ASSERT_EQ(stream->Size(), 80);
  const uint8_t* r = stream->Memory();
  EXPECT_EQ(std::vector<uint8_t>(r, r + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
  double date = 0;
  std::memcpy(&date, r + 8, 8);
  EXPECT_EQ(date, 36526.5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 16)), std::string(39, 'N'));  // NUL-terminated
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 56)), "1.2.3.4");
  stream->Free();
}

// An excluded file still fires OnBeforeCompress but writes no archive. A blank archive path throws
// and leaves the state at ifsNone. A destination taken from a container with a blank destination
// cannot be copied.
TEST_F(InstallFileTest, ExcludedOrUnplacedFilesInCompressAndCopy) {
  Put("C:\\src\\a.txt", "x");
  TCustomInstallFile* file =
      TCustomInstallFile::CreateInContainer(TInstallFile::StaticClass(), Form, "C:\\src\\a.txt", driver);
  file->SetName("A");
  file->Include = false;
  int before = 0;
  file->OnBeforeCompress = [&](TCustomInstallFile*) { ++before; };
  driver->OnBeforeProcess = nullptr;
  file->Compress();  // quietly skipped
  EXPECT_EQ(before, 1);
  EXPECT_FALSE(vcl::FileExists("C:\\build\\main.1"));

  // The file's own archive path is set to a blank, with its type cleared so the blank is used.
  file->Include = true;
  file->SetArchiveFileType(nullptr);
  file->SetArchiveFile(" ");
  EXPECT_THROW(file->Compress(), IECustomInstallFile);
  EXPECT_EQ(file->State(), ifsNone);

  // The driver's destination is emptied, and the file takes its destination from its container.
  driver->SetDestDirType(nullptr);
  driver->SetDestDir("");
  file->SetDestDirType(StandardSpecifier<TpsContainerDestDir>());
  try {
    file->Copy();
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    EXPECT_EQ(e.Message(),
              "Cannot compress,copy, or install the following file because it's destination directory is blank. "
              "File is :A");
  }
}

// A directory that logs the information codes it receives, progress aside, and acts
// on them as in a walk of the given state.
class TCodeLog : public TInstallDirectory {
  // Logs codes for inspection while keeping the directory's normal handling.
  VCL_CLASS(TCodeLog, TInstallDirectory)
public:
  // Progress codes are left out so the expected sequences stay short; every code is then passed on
  // to the base class.
  void DoInformationEventControl(TInstallContainer* sender, int code, vcl::TObject* po) override {
    if (code != icInstallProgress) Codes.push_back(code);
    TInstallDirectory::DoInformationEventControl(sender, code, po);
  }
  // Writes the inherited walk state directly, so the directory acts as in that walk (fcsInstall in
  // the disk test) without running one.
  void SetWalk(uint8_t walk) { state_ = walk; }
  std::vector<int> Codes;
};
VCL_CLASS_IMPLEMENT(TCodeLog);

// A file whose server registrations are recorded, and whose registrations can be
// made to fail.
class TRegisteringFile : public TInstallFile {
  VCL_CLASS(TRegisteringFile, TInstallFile)
public:
  // Replaces server registration with a call counter that throws an rtl::Exception when
  // FailActiveX is set.
  void RegisterDLLServer() override {
    ++ActiveXCalls;
    if (FailActiveX) throw rtl::Exception("no server");
  }
  // When CountOk is false, this returns false without calling the real increment, so no count is
  // written.
  bool IncrementSharedDLLCount() override { return CountOk && TInstallFile::IncrementSharedDLLCount(); }
  int ActiveXCalls = 0;
  bool FailActiveX = false;
  bool CountOk = true;
};
VCL_CLASS_IMPLEMENT(TRegisteringFile);

// Files made here live in the TCodeLog directory, so the codes of every install step can be
// checked.
class InstallStepTest : public InstallFileTest {
protected:
  void SetUp() override {
    InstallFileTest::SetUp();
    // Unfinished reads the Unfinished subkey of this key; TearDown clears it so the value does not
    // carry into other tests.
    InstallRecordKey = "\\Software\\Tamberly\\Records\\Test";
    dir = TCodeLog::Create(Form);
    dir->SetName("Dir");
    dir->SetContainer(driver);
  }
  void TearDown() override {
    InstallRecordKey.clear();
    InstallFileTest::TearDown();
  }
  // A file of the main archive holding content, to be installed to C:\dest\<name>.
  TRegisteringFile* Archived(const std::string& name, const std::string& content,
                             const AnsiString& archiveFile = "C:\\build\\main.1") {
    Put("C:\\src\\" + name, content);
    auto* file = static_cast<TRegisteringFile*>(TCustomInstallFile::CreateInContainer(
        TRegisteringFile::StaticClass(), Form, "C:\\src\\" + name, dir));
    // Names run F1, F2 and so on per test; messages such as "File component F1" depend on this.
    file->SetName("F" + std::to_string(++count));
    file->SetArchiveFileType(nullptr);
    file->SetArchiveFile(archiveFile);
    file->SetDestDirType(nullptr);
    file->SetDestDir("C:\\dest");
    // The file is compressed into the archive now, and the archive information Install needs is
    // read back.
    file->AddToArchive = archive::lzcOnlyAdd;
    file->SetState(ifsCompress);
    file->ReadInfoFromArchive();
    // Codes raised during compression are dropped, so tests see only those of the install.
    dir->Codes.clear();
    return file;
  }
  AnsiString Unfinished(const AnsiString& name) {
    return support::RegReadString(support::hkLocalMachine, InstallRecordKey + "\\Unfinished", name, "<none>");
  }

  TCodeLog* dir = nullptr;
  int count = 0;
};

// Covers a fresh install, a replacement, the never rule, an abort in OnReplacing, the date rule
// with no old file, and an abort in OnBeforeInstall.
TEST_F(InstallStepTest, InstallsReplacesOrKeepsByTheRule) {
  TRegisteringFile* file = Archived("a.txt", "new");
  std::vector<std::string> events;
  file->OnAfterInstall = [&](TCustomInstallFile*) { events.push_back("after"); };
  file->OnReplacing = [&](TCustomInstallFile*) { events.push_back("replacing"); };
  file->Install();  // nothing at the destination
  EXPECT_EQ(tests::FileContent("C:\\dest\\a.txt"), "new");
  // With no old file, the replacing event still fires, before the after-install event.
  EXPECT_EQ(events, (std::vector<std::string>{"replacing", "after"}));
  EXPECT_EQ(dir->Codes, (std::vector<int>{icBeforeFileInstall, icReplacing, icFileInstalled}));
  EXPECT_FALSE(file->InUse);
  EXPECT_EQ(file->State(), ifsNone);

  Put("C:\\dest\\a.txt", "old");  // deletable: replaced under the same name, no restart
  file->Install();
  EXPECT_EQ(tests::FileContent("C:\\dest\\a.txt"), "new");
  EXPECT_FALSE(driver->Reboot);

  // Never overwrite: the old file stays, yet the file still counts as installed.
  Put("C:\\dest\\a.txt", "old");
  file->OverwriteMode = support::owNever;
  events.clear();
  dir->Codes.clear();
  file->Install();
  EXPECT_EQ(tests::FileContent("C:\\dest\\a.txt"), "old");
  EXPECT_EQ(events, (std::vector<std::string>{"after"}));
  // Kept by the rule, the file reports icFileSkippedByRule and then still icFileInstalled, and
  // OnAfterInstall runs; only a before-install abort stops at icFileSkippedByEvent.
  EXPECT_EQ(dir->Codes, (std::vector<int>{icBeforeFileInstall, icFileSkippedByRule, icFileInstalled}));

  // A replacing handler that aborts keeps the old file the same way.
  file->OverwriteMode = support::owAlways;
  file->OnReplacing = [](TCustomInstallFile*) { rtl::Abort(); };
  dir->Codes.clear();
  file->Install();
  EXPECT_EQ(tests::FileContent("C:\\dest\\a.txt"), "old");
  EXPECT_EQ(dir->Codes, (std::vector<int>{icBeforeFileInstall, icFileSkippedByRule, icFileInstalled}));

  // Date rule without a file at the destination: no decision, installed.
  vcl::DeleteFile("C:\\dest\\a.txt");
  file->OnReplacing = nullptr;
  file->OverwriteMode = support::owDate;
  file->Install();
  EXPECT_EQ(tests::FileContent("C:\\dest\\a.txt"), "new");

  // A before-install handler that aborts skips the file altogether.
  vcl::DeleteFile("C:\\dest\\a.txt");
  file->OnBeforeInstall = [](TCustomInstallFile*) { rtl::Abort(); };
  events.clear();
  dir->Codes.clear();
  file->Install();
  EXPECT_EQ(tests::FileContent("C:\\dest\\a.txt"), "<missing>");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(dir->Codes, (std::vector<int>{icBeforeFileInstall, icFileSkippedByEvent}));
}

// The restart paths of a file in use, each finished by the machine's boot.
struct RestartCase {
  const char* name;
  const char* profile;
  std::vector<tests::MachineSetting> settings;
  bool batch;  // the delayed move is refused: a move batch run from RunOnce
};

// WININIT.INI on win98 and a delayed move on nt4. With MoveFileEx's delay refused, a move batch is
// used instead; the last case also fails GetShortPathName, so the batch must handle long names.
const RestartCase kRestartCases[] = {
    {"WININIT.INI", "win98", {}, false},
    {"delayed move", "nt4", {}, false},
    {"move batch", "nt4", {{"Faults", "MoveFileEx.DelayUntilReboot", "1"}}, true},
    {"move batch of long names",
     "nt4",
     {{"Faults", "MoveFileEx.DelayUntilReboot", "1"}, {"Faults", "GetShortPathName", "1"}},
     true},
};

// RunOnce key where the batch cases expect one value per batch.
constexpr const char* kRunOnceKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr const char* kRecordKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Product";

// Incompressible bytes, so that an entry takes many blocks.
std::string Noise(size_t size) {
  // The generator is fixed and seeded with 1, so every run produces the same content.
  std::string noise(size, '\0');
  uint32_t seed = 1;
  // Each byte is bits 24 to 31 of the next linear congruential state.
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  return noise;
}

// What the copy page's Cancel does.
void CancelTheCopy() {
  // Both flags are global, so every test that calls this resets them afterwards.
  SharedCompressor->Abort = true;
  archive::NetDownloadAborted = true;
}

// The old copy stays as it was, read-only flag included, until its replacement is
// whole: whether the archive is damaged or the user cancels before or during the
// file's extraction, by the main archive's component or a file's own.
TEST_F(InstallStepTest, AFailedOrCancelledReplacementLeavesTheOldCopyAsItWas) {
  struct Case {
    const char* name;
    const char* archive;
    bool readOnly;
    bool cancelBefore, cancelDuring, damage;
  };
  // damage zeroes 8192 bytes of the archive from offset 4096. cancelBefore cancels before Install.
  // cancelDuring cancels from the file's status callback, that is, during extraction.
  for (const Case& c : {Case{"damaged archive", "C:\\build\\main.1", false, false, false, true},
                        Case{"damaged archive, read-only copy", "C:\\build\\main.1", true, false, false, true},
                        Case{"cancel during, main archive", "C:\\build\\main.1", false, false, true, false},
                        Case{"cancel during, own archive", "C:\\build\\own.1", true, false, true, false},
                        Case{"cancel before the file", "C:\\build\\own.1", false, true, false, false}}) {
    SCOPED_TRACE(c.name);
    // 256 KiB of noise spans many blocks, so a cancel or damaged data hits the middle of the file.
    TRegisteringFile* file = Archived("big.bin", Noise(256 * 1024), c.archive);
    Put("C:\\dest\\big.bin", "old");
    if (c.readOnly) {
      ASSERT_TRUE(win::SetFileAttributes("C:\\dest\\big.bin", win::FILE_ATTRIBUTE_READONLY));
    }
    if (c.damage) {
      // The archive is opened for writing and overwritten with zeros in place.
      win::HANDLE h = vcl::FileOpen(c.archive, vcl::fmOpenReadWrite);
      vcl::FileSeek(h, 4096, 0);
      std::string zeros(8192, '\0');
      vcl::FileWrite(h, zeros.data(), static_cast<int>(zeros.size()));
      vcl::FileClose(h);
    }
    if (c.cancelBefore) CancelTheCopy();
    if (c.cancelDuring) file->OnStatus = [](TCustomInstallFile*, int, int) { CancelTheCopy(); };
    EXPECT_ANY_THROW(file->Install());
    EXPECT_EQ(tests::FileContent("C:\\dest\\big.bin"), "old");
    EXPECT_EQ(win::GetFileAttributes("C:\\dest\\big.bin") & win::FILE_ATTRIBUTE_READONLY,
              c.readOnly ? win::FILE_ATTRIBUTE_READONLY : 0u);
    // A failed replacement must write nothing to the uninstall record.
    EXPECT_EQ(support::RegReadString(support::hkLocalMachine, AnsiString(kRecordKey) + "\\Files", "File1", "<none>"),
              "<none>");
    // Resets the global cancel flags so the next case starts uncancelled.
    SharedCompressor->Abort = false;
    archive::NetDownloadAborted = false;
    // Clears read-only so the next case can write the old copy again.
    win::SetFileAttributes("C:\\dest\\big.bin", 0);
    file->Free();
    vcl::DeleteFile(c.archive);
  }
}

// A read-only old copy that nobody uses is replaced now, and the new one is writable.
TEST_F(InstallStepTest, AReadOnlyOldCopyIsReplacedAtOnce) {
  TRegisteringFile* file = Archived("a.txt", "new");
  Put("C:\\dest\\a.txt", "old");
  ASSERT_TRUE(win::SetFileAttributes("C:\\dest\\a.txt", win::FILE_ATTRIBUTE_READONLY));
  file->Install();
  EXPECT_EQ(tests::FileContent("C:\\dest\\a.txt"), "new");
  EXPECT_FALSE(file->InUse);
  EXPECT_FALSE(driver->Reboot);
  // The new copy must not inherit the old copy's read-only flag.
  EXPECT_EQ(win::GetFileAttributes("C:\\dest\\a.txt") & win::FILE_ATTRIBUTE_READONLY, 0u);
}

// Two files in use in one run, one with a blank in its name and counted, registered as
// help and recorded; after the boot each new copy stands under its final name.
TEST_F(InstallStepTest, FilesInUseTakeTheirPlaceAtTheBoot) {
  // Each restart path runs on its own TempMachine, with the reboot flag cleared.
  for (const RestartCase& c : kRestartCases) {
    SCOPED_TRACE(c.name);
    tests::TempMachine machine{c.profile, c.settings};
    driver->Reboot = false;
    TRegisteringFile* lib = Archived("My Lib.dll", "new lib");
    TRegisteringFile* two = Archived("TWO.DLL", "new two");
    lib->UpdateDLLCounter = true;
    lib->RegisterAsHelp = true;
    Put("C:\\dest\\My Lib.dll", "old lib");
    Put("C:\\dest\\TWO.DLL", "old two");
    // TWO.1 is taken by a file and TWO.2 by a directory, so TWO.DLL's new copy is expected at
    // TWO.3; My Lib.dll has no such names and gets My Lib.1.
    Put("C:\\dest\\TWO.1", "not ours");
    vcl::ForceDirectories("C:\\dest\\TWO.2");  // numbered names pass over directories too
    std::vector<win::HANDLE> locks;
    for (const char* path : {"C:\\dest\\My Lib.dll", "C:\\dest\\TWO.DLL"}) {
      // Exclusive opens keep both old copies in use while each file is processed.
      locks.push_back(vcl::FileOpen(path, vcl::fmOpenRead | vcl::fmShareExclusive));
      ASSERT_NE(locks.back(), win::INVALID_HANDLE_VALUE);
    }
    lib->Process();
    two->Process();
    for (win::HANDLE lock : locks) vcl::FileClose(lock);
    EXPECT_TRUE(driver->Reboot);
    EXPECT_EQ(lib->ReplacementName(), "My Lib.1");
    EXPECT_EQ(two->ReplacementName(), "TWO.3");
    EXPECT_EQ(tests::FileContent("C:\\dest\\TWO.3"), "new two");
    // Each in-use file is recorded as unfinished with "0"; in the batch cases, each batch path is
    // recorded with "1".
    EXPECT_EQ(Unfinished(lib->Name()), "0");
    EXPECT_EQ(Unfinished(two->Name()), "0");
    std::vector<AnsiString> batches;
    if (c.batch) {
      // One batch per file, under the values TamberlyBatFile and TamberlyBatFile1, which must
      // differ.
      batches = {support::RegReadString(support::hkLocalMachine, kRunOnceKey, "TamberlyBatFile", ""),
                 support::RegReadString(support::hkLocalMachine, kRunOnceKey, "TamberlyBatFile1", "")};
      EXPECT_NE(batches[0], batches[1]);
      for (const AnsiString& batch : batches) EXPECT_EQ(Unfinished(batch), "1");
    }
    // When GetWindowsKind returns 1, the [Rename] line in WININIT.INI maps the old file's short
    // path to the new copy's short path, with no blank in the value.
    if (support::GetWindowsKind() == 1) {
      char value[260] = {};
      win::GetPrivateProfileString("Rename", support::ShortPathOf("C:\\dest\\My Lib.dll").c_str(), "", value,
                                   sizeof value, (support::GetWindowsDir() + "\\WININIT.INI").c_str());
      EXPECT_EQ(std::string(value), support::ShortPathOf("C:\\dest\\My Lib.1"));
      EXPECT_EQ(std::string(value).find(' '), std::string::npos) << value;
    }

    std::ostringstream bootLog;
    // Performs the pending moves and batches; its log is attached to the failure messages.
    win::BootMachine(bootLog);
    EXPECT_EQ(tests::FileContent("C:\\dest\\My Lib.dll"), "new lib") << bootLog.str();
    EXPECT_EQ(tests::FileContent("C:\\dest\\TWO.DLL"), "new two") << bootLog.str();
    EXPECT_FALSE(vcl::FileExists("C:\\dest\\My Lib.1"));
    EXPECT_FALSE(vcl::FileExists("C:\\dest\\TWO.3"));
    // The unrelated TWO.1 that occupied a numbered name must survive the boot.
    EXPECT_EQ(tests::FileContent("C:\\dest\\TWO.1"), "not ours");
    for (const AnsiString& batch : batches) EXPECT_FALSE(vcl::FileExists(batch)) << "a batch erases itself";
    // The record, the count and the help entry name the files that exist after the boot.
    AnsiString files = AnsiString(kRecordKey) + "\\Files";
    EXPECT_EQ(support::RegReadString(support::hkLocalMachine, files, "File1", ""), "C:\\dest\\My Lib.dll");
    EXPECT_EQ(support::RegReadString(support::hkLocalMachine, files, "File2", ""), "C:\\dest\\TWO.DLL");
    AnsiString shared = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
    // The count stands at 1 under the final name, and nothing is counted under the temporary name.
    EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, shared, "C:\\dest\\My Lib.dll", -1), 1);
    EXPECT_EQ(support::RegReadInteger(support::hkLocalMachine, shared, "C:\\dest\\My Lib.1", -1), -1);
    EXPECT_EQ(support::RegReadString(support::hkLocalMachine, "\\SOFTWARE\\Microsoft\\Windows\\Help", "MY LIB.DLL",
                                     ""),
              "C:\\dest");
    lib->Free();
    two->Free();
  }
}

// The ActiveX registration of a file in use waits for the run after the restart.
TEST_F(InstallStepTest, ServerInUseRegistersAfterTheRestart) {
  // SetActiveX is followed by the type and destination, so the literal C:\dest is kept; the lock
  // then keeps the old copy in use.
  TRegisteringFile* file = Archived("MAIN.DLL", "new");
  file->SetActiveX(true);
  file->SetFileType(iftNormal);
  file->SetDestDirType(nullptr);
  file->SetDestDir("C:\\dest");
  file->OverwriteMode = support::owAlways;
  Put("C:\\dest\\MAIN.DLL", "old");
  win::HANDLE lock = vcl::FileOpen("C:\\dest\\MAIN.DLL", vcl::fmOpenRead | vcl::fmShareExclusive);
  ASSERT_NE(lock, win::INVALID_HANDLE_VALUE);
  file->Install();
  vcl::FileClose(lock);
  EXPECT_TRUE(file->InUse);
  // Registration is deferred while the file is in use; AfterReboot performs it exactly once.
  EXPECT_EQ(file->ActiveXCalls, 0);
  file->AfterReboot();
  EXPECT_EQ(file->ActiveXCalls, 1);
}

// A move batch whose new copy is gone by the boot leaves the old file in place.
TEST_F(InstallStepTest, MoveBatchKeepsTheOldFileWithoutTheNewOne) {
  // With the delayed move refused, the restart goes through a move batch.
  tests::TempMachine machine{"nt4", {{"Faults", "MoveFileEx.DelayUntilReboot", "1"}}};
  TRegisteringFile* file = Archived("MAIN.DLL", "new");
  Put("C:\\dest\\MAIN.DLL", "old");
  win::HANDLE lock = vcl::FileOpen("C:\\dest\\MAIN.DLL", vcl::fmOpenRead | vcl::fmShareExclusive);
  file->Install();
  vcl::FileClose(lock);
  // The new copy is removed before the boot, and the batch must then leave MAIN.DLL unchanged.
  ASSERT_TRUE(vcl::DeleteFile("C:\\dest\\MAIN.1"));
  std::ostringstream bootLog;
  win::BootMachine(bootLog);
  EXPECT_EQ(tests::FileContent("C:\\dest\\MAIN.DLL"), "old") << bootLog.str();
}

// A WININIT.INI line that cannot be written fails the file: no restart, no
// unfinished business, the old copy alone.
TEST_F(InstallStepTest, UnwritableWininitFailsTheFile) {
  // WININIT.INI is made read-only, so the rename line cannot be written.
  tests::TempMachine machine{"win98"};
  TRegisteringFile* file = Archived("MAIN.DLL", "new");
  AnsiString wininit = support::GetWindowsDir() + "\\WININIT.INI";
  Put(wininit, "[Rename]\r\n");
  ASSERT_TRUE(win::SetFileAttributes(wininit.c_str(), win::FILE_ATTRIBUTE_READONLY));
  Put("C:\\dest\\MAIN.DLL", "old");
  win::HANDLE lock = vcl::FileOpen("C:\\dest\\MAIN.DLL", vcl::fmOpenRead | vcl::fmShareExclusive);
  // Process throws, and the test expects no reboot flag, no unfinished entry, no MAIN.1 and the
  // old copy still there.
  EXPECT_THROW(file->Process(), IECustomInstallFile);
  vcl::FileClose(lock);
  EXPECT_FALSE(driver->Reboot);
  EXPECT_EQ(Unfinished(file->Name()), "<none>");
  EXPECT_FALSE(vcl::FileExists("C:\\dest\\MAIN.1"));
  EXPECT_EQ(tests::FileContent("C:\\dest\\MAIN.DLL"), "old");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, AnsiString(kRecordKey) + "\\Files", "File1", "<none>"),
            "<none>");
}

// A file its handler skipped was not written by this installation: it is not
// recorded for removal; a file the rule kept is.
// Only what the run wrote, or a kept file whose shared count it raised, goes into
// the record: the uninstaller never deletes a file the installation left alone.
TEST_F(InstallStepTest, SkippedAndKeptFilesAreNotRecorded) {
  // Four files: skipped by its handler, kept by the never rule, kept but counted, and written.
  TRegisteringFile* skipped = Archived("a.txt", "x");
  TRegisteringFile* kept = Archived("b.txt", "x");
  TRegisteringFile* counted = Archived("c.dll", "x");
  TRegisteringFile* written = Archived("d.txt", "x");
  Put("C:\\dest\\a.txt", "someone else's");
  Put("C:\\dest\\b.txt", "the user's");
  Put("C:\\dest\\c.dll", "shared");
  skipped->OnBeforeInstall = [](TCustomInstallFile*) { rtl::Abort(); };
  kept->OverwriteMode = support::owNever;
  counted->OverwriteMode = support::owNever;
  counted->UpdateDLLCounter = true;
  for (TRegisteringFile* file : {skipped, kept, counted, written}) file->Process();
  EXPECT_EQ(tests::FileContent("C:\\dest\\b.txt"), "the user's");
  AnsiString files = AnsiString(kRecordKey) + "\\Files";
  // c.dll is File1 because its count was raised; d.txt is File2; a.txt and b.txt are absent, so
  // Entries is "2".
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, files, "File1", ""), "C:\\dest\\c.dll");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, files, "File2", ""), "C:\\dest\\d.txt");
  EXPECT_EQ(support::RegReadString(support::hkLocalMachine, files, "Entries", ""), "2");
}

// A failed registration is either kept for a retry or raised, depending on RaiseActiveXErrors; a
// failed count throws instead.
TEST_F(InstallStepTest, RegistrationsAfterInstalling) {
  TRegisteringFile* file = Archived("a.ocx", "x");
  ASSERT_TRUE(file->GetActiveX());
  file->UpdateDLLCounter = false;
  file->FailActiveX = true;
  RaiseActiveXErrors = false;
  file->Install();  // the failure is kept for a retry
  // With RaiseActiveXErrors off, Install completes and the file is listed first in FailedActiveX.
  EXPECT_EQ(FailedActiveX->IndexOf(file), 0);
  RaiseActiveXErrors = true;
  // With it on, the same registration failure propagates as the rtl::Exception thrown by the
  // override.
  EXPECT_THROW(file->Install(), rtl::Exception);
  RaiseActiveXErrors = false;
  // FailedActiveX is global, so it is emptied before the count case.
  FailedActiveX->Clear();

  file->FailActiveX = false;
  file->UpdateDLLCounter = true;
  file->CountOk = false;
  try {
    file->Install();
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    EXPECT_EQ(e.Message(), "Cannot update the DLL count for the following file :a.ocx:");
  }
  EXPECT_EQ(file->State(), ifsNone);
}

// A container's OnNewDisk answers without a prompt. Without one, a message box asks, and the
// answer is read from a script.
TEST_F(InstallStepTest, DiskPromptAndContainerAnswers) {
  TRegisteringFile* file = Archived("a.txt", "x");
  archive::TVornCompress* compressor = archive::TVornCompress::Create(nullptr);
  AnsiString path;
  // A container's handler answers: no prompt, and later archive paths use its disk.
  dir->OnNewDisk = [](TCustomInstallFile*, int disk, AnsiString& where) {
    where = "A:\\disk" + rtl::IntToStr(disk) + "\\";
  };
  // The directory is put in the install walk before asking the file.
  dir->SetWalk(fcsInstall);
  file->NewDiskHandler(compressor, 2, path);
  // The handler's "A:\disk2\" comes back without its trailing backslash, as both the path and the
  // main archive specifier's DiskDir.
  EXPECT_EQ(path, "A:\\disk2");
  EXPECT_EQ(StandardSpecifier<TpsMainArchiveFile>()->DiskDir, "A:\\disk2");
  EXPECT_FALSE(compressor->Abort);
  EXPECT_EQ(file->Tag(), 0);

  // With no handler, the script answers the first prompt with OK and the second with Cancel.
  dir->OnNewDisk = nullptr;
  std::string script = Machine.Root() + "/script.txt";
  std::ofstream(script) << "answer OK\nanswer Cancel\n";
  ::setenv("TAMBERLY_SCRIPT", script.c_str(), 1);
  win::ResetScriptAnswers();
  file->NewDiskHandler(compressor, 3, path);
  EXPECT_FALSE(compressor->Abort);
  // After OK, the path is expected to be C:\build, and Abort stays false.
  EXPECT_EQ(path, "C:\\build");
  file->NewDiskHandler(compressor, 3, path);
  // Cancel sets Abort on the compressor that asked.
  EXPECT_TRUE(compressor->Abort);
  ::unsetenv("TAMBERLY_SCRIPT");
  win::ResetScriptAnswers();
  std::ifstream messages(Machine.Root() + "/messages.log");
  std::string line;
  std::getline(messages, line);
  // The first logged message holds the prompt text and, after a tab, the button chosen.
  EXPECT_EQ(line, "Please insert disk #3\tOK");
  compressor->Free();
  // Resets the walk so the directory does not stay in the install walk.
  dir->SetWalk(fcsNone);
}

// A blank archive path is refused with the file name in the message, and a blank destination is
// refused as well.
TEST_F(InstallStepTest, BlankPathsAreRefused) {
  TRegisteringFile* file = Archived("a.txt", "x");
  file->SetArchiveFile(" ");
  try {
    file->Install();
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    EXPECT_EQ(e.Message(),
              "Cannot either compress or decompress the following file because it's archive file property is "
              "blank. File is :a.txt");
  }
  EXPECT_EQ(file->State(), ifsNone);
  // An empty destination directory is refused the same way.
  file->SetDestDir("");
  EXPECT_THROW(file->Install(), IECustomInstallFile);
}

// The shared archive component outlives each file: a cancelled operation after a
// file's compression or extraction is not taken for that file's cancel.
TEST_F(InstallStepTest, SharedCompressorKeepsNoAbortHandlerOfAFile) {
  // This noise is 1 MiB, so the status handler sees many blocks to cancel.
  TRegisteringFile* file = Archived("a.txt", "x");
  std::string noise(1 << 20, '\0');  // incompressible, so that many blocks see the cancel
  uint32_t seed = 1;
  for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 24);
  Put("C:\\src\\big.bin", noise);
  // Compresses big.bin into another archive through the shared component, cancels it from the
  // status handler, then resets the handler and the flag; EXPECT_NO_THROW requires the cancel to
  // raise nothing.
  auto cancelledCompression = [] {
    SharedCompressor->OnStatus = [](archive::TVornCompress* sender, const archive::TlzhFileStats&) {
      sender->Abort = true;
    };
    SharedCompressor->SetCompressedFile("C:\\build\\other.1");
    SharedCompressor->FilesToProcess()->Clear();
    SharedCompressor->FilesToProcess()->Add("C:\\src\\big.bin");
    EXPECT_NO_THROW(SharedCompressor->CompressFiles(false, 1));
    SharedCompressor->OnStatus = nullptr;
    SharedCompressor->Abort = false;
  };
  cancelledCompression();  // after the file's compression
  file->Install();         // extracted by the shared component: the file's archive is the main one
  EXPECT_EQ(tests::FileContent("C:\\dest\\a.txt"), "x");
  // The cancelled compression is repeated after the install, which must also raise nothing.
  cancelledCompression();
}

// The files of a run read the main archive through one opening, which the run gives
// up once they are installed, or one of them failed: another program may then
// replace or remove it.
TEST_F(InstallStepTest, ARunHoldsTheMainArchiveOnlyWhileItsFilesInstall) {
  // A share mode of 0 asks for exclusive access, so the open succeeds only when no other handle to
  // the archive is open.
  const auto archiveFree = [] {
    const win::HANDLE h = win::CreateFile("C:\\build\\main.1", win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0,
                                          nullptr);
    if (h == win::INVALID_HANDLE_VALUE) return false;
    win::CloseHandle(h);
    return true;
  };
  Archived("a.txt", "one");
  TRegisteringFile* last = Archived("b.txt", "two");
  // The -s switch supplies C:\build, where main.1 lies, as the source directory.
  tests::SetCommandLine("\"-sC:\\build\"");
  driver->ParseCommandLine();
  driver->SourceDir = driver->SwitchValues[swSourceDir];
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a file fails" : "every file installs");
    bool heldMeanwhile = false, failed = false;
    // The check runs inside the last file's after-install handler, while the run is still in
    // progress; in the failing pass, the same handler then throws.
    last->OnAfterInstall = [&](TCustomInstallFile*) {
      heldMeanwhile = !archiveFree();
      if (fails) throw rtl::Exception("disk on fire");
    };
    vcl::Application->OnException = [&](vcl::TObject*, rtl::Exception&) { failed = true; };
    // Process runs inside Dispatch, so an escaped exception reaches OnException, which sets
    // failed.
    vcl::Application->Dispatch([this] { driver->Process(); });
    vcl::Application->OnException = nullptr;
    EXPECT_EQ(failed, fails);
    EXPECT_EQ(tests::FileContent("C:\\dest\\a.txt"), "one");
    EXPECT_EQ(tests::FileContent("C:\\dest\\b.txt"), "two");
    EXPECT_TRUE(heldMeanwhile);
    // After both the passing and the failing run, the archive must be free again.
    EXPECT_TRUE(archiveFree());
  }
}

// A record that refuses every write ends the file's recording with an error rather
// than trying one subkey after another for ever.
TEST_F(InstallStepTest, UnwritableRecordIsReported) {
  // DisplayName creates the record key before its rights are cut.
  TRegisteringFile* file = Archived("a.txt", "x");
  support::RegWriteString(support::hkLocalMachine, kRecordKey, "DisplayName", "Product");
  // kRecordKey + 1 skips the leading backslash for the raw call, and read-only rights make the
  // record refuse writes; the file's recording must then end with one error.
  ASSERT_TRUE(win::SetRegistryKeyRights(win::HKEY_LOCAL_MACHINE, kRecordKey + 1, win::KEY_READ));
  try {
    file->Process();
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    EXPECT_EQ(e.Message(), "Could not record the file C:\\dest\\a.txt in the uninstall record. File component F1");
  }
}

}  // namespace
