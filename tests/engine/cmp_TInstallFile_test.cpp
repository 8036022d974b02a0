#include <cstring>
#include <string>
#include <vector>

#include "engine/cmp_TFileContainer.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_InstallState.h"
#include "tests/engine/engine_fixture.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "vcl/writer.h"

namespace {

using namespace engine;
using tests::EngineTest;

void Put(const AnsiString& path, const std::string& content) {
  vcl::ForceDirectories(vcl::ExtractFileDir(path));
  win::HANDLE h = vcl::FileCreate(path);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE) << path;
  vcl::FileWrite(h, content.data(), static_cast<int>(content.size()));
  vcl::FileClose(h);
}

class InstallFileTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    driver = Driver();
    driver->SetArchiveFileType(nullptr);
    driver->SetArchiveFile("C:\\build\\main.1");
  }
  TCustomInstallFile* NewFile(const std::string& name = "") {
    TCustomInstallFile* file = TInstallFile::Create(Form);
    if (!name.empty()) file->SetName(name);
    return file;
  }
  void Load(const std::string& text) {
    vcl::TMemoryStream* stream = vcl::TMemoryStream::Create();
    stream->WriteString(text);
    stream->SetPosition(0);
    try {
      vcl::ReadComponentText(*stream, Form);
    } catch (...) {
      stream->Free();
      throw;
    }
    stream->Free();
  }

  TCustomInstall* driver = nullptr;
};

TEST_F(InstallFileTest, SettingOnePropertyDerivesTheOthers) {
  TCustomInstallFile* file = NewFile("F");
  file->SetDestName("KEEP.TXT");
  file->SetFileName(" ");
  EXPECT_EQ(file->DestName(), "KEEP.TXT");  // a blank name leaves DestName
  file->SetFileName("HELP.HLP");
  EXPECT_TRUE(file->RegisterAsHelp);
  EXPECT_EQ(file->DestName(), "HELP.HLP");
  EXPECT_FALSE(file->GetActiveX());

  file->SetDestDir("\\docs");
  file->SetFileName("X.OCX");
  EXPECT_FALSE(file->RegisterAsHelp);
  EXPECT_TRUE(file->GetActiveX());
  EXPECT_EQ(file->FileType(), iftSystemWideDLL);
  EXPECT_TRUE(file->UpdateDLLCounter);
  EXPECT_EQ(file->OverwriteMode, support::owVersionDate);
  EXPECT_EQ(file->DestDir(), "");
  EXPECT_EQ(file->DestDirType(), StandardSpecifier<TpsSystem>());

  TCustomInstallFile* dll = NewFile("D");
  dll->SetFileName("x.dll");
  dll->SetDestDirType(StandardSpecifier<TpsWindow>());
  EXPECT_EQ(dll->OverwriteMode, support::owVersionDate);
  EXPECT_EQ(dll->FileType(), iftNormal);
  dll->SetDestDirType(StandardSpecifier<TpsSystem>());
  EXPECT_EQ(dll->FileType(), iftSystemWideDLL);
  EXPECT_TRUE(dll->UpdateDLLCounter);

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
  EXPECT_THROW(second->SetFileName("a.txt"), IEfcDuplicateFile);
  EXPECT_EQ(second->FileName(), "b.txt");
}

TEST_F(InstallFileTest, StoredIdsAreKeptAndFreedIdsReused) {
  std::string text = "object Form1: TForm\n";
  for (int id = 0; id <= 22; ++id) {
    std::string n = std::to_string(id);
    text += "  object F" + n + ": TInstallFile\n    Container = Install1\n    FileName = 'same.txt'\n"
            "    UniqueID = " + n + "\n  end\n";
  }
  text += "end\n";
  Load(text);  // the same source path twice while loading raises nothing
  auto* five = static_cast<TCustomInstallFile*>(Form->FindComponent("F5"));
  ASSERT_TRUE(five);
  EXPECT_EQ(five->UniqueID, 5);
  EXPECT_EQ(driver->InstallFileCount(), 23);
  EXPECT_EQ(NewFile()->UniqueID, 23);
  five->Free();
  EXPECT_EQ(NewFile()->UniqueID, 5);

  vcl::TMemoryStream* stream = vcl::TMemoryStream::Create();
  vcl::WriteComponentText(*stream, Form);
  std::string written(reinterpret_cast<const char*>(stream->Memory()), static_cast<size_t>(stream->Size()));
  stream->Free();
  size_t start = written.find("object F7: TInstallFile");
  ASSERT_NE(start, std::string::npos) << written;
  std::string f7 = written.substr(start, written.find("end", start) - start);
  EXPECT_NE(f7.find("UniqueID = 7"), std::string::npos) << f7;
}

TEST_F(InstallFileTest, FilesBeyondTheLastIdShareIdZero) {
  std::vector<TCustomInstallFile*> files;
  for (int i = 0; i <= archive::TVornCompress::MaxID + 1; ++i) files.push_back(NewFile());
  EXPECT_EQ(files.front()->UniqueID, 0);
  EXPECT_EQ(files[archive::TVornCompress::MaxID]->UniqueID, archive::TVornCompress::MaxID);
  EXPECT_EQ(files.back()->UniqueID, 0);
}

TEST_F(InstallFileTest, BuildSideReadsSourceAndArchive) {
  Put("C:\\src\\a.txt", "hello archive");
  TCustomInstallFile* file =
      TCustomInstallFile::CreateInContainer(TInstallFile::StaticClass(), Form, "C:\\src\\a.txt", driver);
  file->SetName("A");
  file->ReadInfoFromFile();
  EXPECT_EQ(file->FileSize, 13);
  EXPECT_GT(file->FileDate, 0);
  EXPECT_EQ(file->Version, "");

  std::vector<std::string> codes;
  tests::TProbe* probe = Probe("Probe", rtDialog, driver);
  (void)probe;
  file->OnBeforeCompress = [&](TCustomInstallFile*) { codes.push_back("before"); };
  file->OnAfterCompress = [&](TCustomInstallFile*) { codes.push_back("after"); };
  file->SetState(ifsCompress);
  EXPECT_EQ(codes, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(file->State(), ifsNone);
  EXPECT_EQ(file->ArchivedState, 2);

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

  vcl::DeleteFile("C:\\src\\a.txt");
  try {
    file->ReadInfoFromFile();
    ADD_FAILURE();
  } catch (const IECustomInstallFile& e) {
    EXPECT_EQ(e.Message(),
              "Could not open or find the following file when trying to read the Size, Date, and Version "
              ":C:\\src\\a.txt");
  }
}

TEST_F(InstallFileTest, FileListRecordLayout) {
  TCustomInstallFile* file = NewFile(std::string(45, 'N'));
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

  file->Include = true;
  file->SetArchiveFileType(nullptr);
  file->SetArchiveFile(" ");
  EXPECT_THROW(file->Compress(), IECustomInstallFile);
  EXPECT_EQ(file->State(), ifsNone);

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

}  // namespace
