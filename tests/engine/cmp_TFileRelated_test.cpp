/*
 * Checks how install files and groups find their archive, their net location and the path beneath
 * it, and how a group downloads its archive over HTTP and records the local copy in the registry.
 * FileRelatedTest builds locations, files and groups on the fixture's form and reads a group's
 * memo, which is the LocalFile value under the record key's subkey named after the group. Its
 * TearDown resets the global abort flag, the default net location and the record key, so no test
 * carries them into the next one. DownloadTest serves a temporary directory holding Group.1 from a
 * local HTTP server and points a group's location at it. The tests then check downloads, memos,
 * the cleanup of temporary files after a cancel or a failure, and how web-distributed files share
 * their container's download.
 */
#include <fstream>
#include <iterator>
#include <memory>

#include "archive/cmp_TNetInstallLocation.h"
#include "archive/routines_ArchiveFiles.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TInstallGroup.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/cmp_TpsFileContainer.h"
#include "engine/routines_InstallState.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "tests/common/local_servers.h"
#include "tests/common/other_connection.h"
#include "tests/engine/engine_fixture.h"
#include "win/registry.h"

namespace {

using namespace engine;
using archive::TCustomNetInstallLocation;
using tests::EngineTest;

// Registry key under HKEY_LOCAL_MACHINE that holds the memos; tests assign it to InstallRecordKey,
// and the raw Windows call further down passes kRecordKey + 1 to drop the leading backslash.
const char* kRecordKey = "\\Software\\Tamberly\\InstallRecord";

class FileRelatedTest : public EngineTest {
protected:
  // The global flag and pointers are cleared before the base teardown, so a test that aborts or
  // sets a default location cannot affect the tests after it.
  void TearDown() override {
    archive::NetDownloadAborted = false;
    archive::DefaultNetLocation = nullptr;
    InstallRecordKey.clear();
    EngineTest::TearDown();
  }
  // The location is owned by Form. An empty directory makes GetNetSubPath end in "<protocol> Root
  // directory", as the FTP case below expects.
  TCustomNetInstallLocation* Location(const std::string& name, archive::TInternetProtocol protocol,
                                      const std::string& host, const std::string& directory = "") {
    TCustomNetInstallLocation* location = TCustomNetInstallLocation::Create(Form);
    location->SetName(name);
    location->LoginInformation->Protocol = protocol;
    location->LoginInformation->Hostname = host;
    location->LoginInformation->Directory = directory;
    return location;
  }
  TCustomInstallFile* File(const std::string& name, TInstallContainer* container) {
    TCustomInstallFile* file = TCustomInstallFile::Create(Form);
    file->SetName(name);
    file->SetContainer(container);
    return file;
  }
  TInstallGroup* Group(const std::string& name, TInstallContainer* container) {
    TInstallGroup* group = TInstallGroup::Create(Form);
    group->SetName(name);
    group->SetContainer(container);
    return group;
  }
  // An empty result means no memo, because the read defaults to "" when the value is absent.
  std::string Memo(const std::string& name) {
    return support::RegReadString(support::hkLocalMachine, std::string(kRecordKey) + "\\" + name, "LocalFile", "");
  }
};

TEST_F(FileRelatedTest, ContainerLendsItsArchiveOutsideLoading) {
  TCustomInstall* driver = Driver();
  TInstallGroup* group = Group("Group", driver);
  TCustomInstallFile* file = File("File1", driver);
  EXPECT_EQ(file->ArchiveFileType(), StandardSpecifier<TpsContainerArchiveFile>());
  EXPECT_TRUE(file->ArchiveFile().empty());
  EXPECT_FALSE(file->GetNet());
  EXPECT_TRUE(group->GetNet());

  file->SetArchiveFile("other.1");  // the container's archive names the file itself
  // Under the container-archive type the stored name stays empty, because the archive comes from
  // the container.
  EXPECT_TRUE(file->ArchiveFile().empty());
  file->SetArchiveFileType(StandardSpecifier<TpsMainInstall>());
  file->SetArchiveFile("\\sub\\other.1\\");
  EXPECT_EQ(file->ArchiveFile(), "\\sub\\other.1\\");
  // The main-install specifier resolves to the driver's destination "C:\Program
  // Files\MyApplication". The relative name is appended to it and its trailing backslash is
  // dropped.
  EXPECT_EQ(file->GetFullArchiveFile(), "C:\\Program Files\\MyApplication\\sub\\other.1");
  file->SetArchiveFileType(StandardSpecifier<TpsMainArchiveFile>());
  // Changing the type to main archive clears the stored name again.
  EXPECT_TRUE(file->ArchiveFile().empty());

  // Moving the file into a group resets its type to container archive, so its full archive is the
  // one the group lends, which is the driver's.
  file->SetContainer(group);
  EXPECT_EQ(file->ArchiveFileType(), StandardSpecifier<TpsContainerArchiveFile>());
  EXPECT_EQ(file->GetFullArchiveFile(), driver->GetFullArchiveFile());
  file->SetContainer(nullptr);
  // A file with no container has no archive type at all.
  EXPECT_EQ(file->ArchiveFileType(), nullptr);
}

TEST_F(FileRelatedTest, StoredArchiveFileAndNetLocation) {
  Driver();
  ReadIntoForm(
      "object Form1: TForm\n"
      "  object Group: TInstallGroup\n"
      "    AddToArchive = lzcOnlyAdd\n"
      "    ArchiveFile = 'kept.1'\n"
      "    ArchiveFileType = psMainArchiveFile\n"
      "    Container = Install1\n"
      "    NetLocation = Location1\n"
      "  end\n"
      "  object Location1: TCustomNetInstallLocation\n"
      "  end\n"
      "end\n");
  auto* group = static_cast<TInstallGroup*>(Form->FindComponent("Group"));
  ASSERT_TRUE(group);
  EXPECT_EQ(group->AddToArchive, archive::lzcOnlyAdd);
  // Unlike a file outside loading, a group read from form text keeps its name even with the
  // main-archive type.
  EXPECT_EQ(group->ArchiveFile(), "kept.1");  // stored as read while loading
  EXPECT_EQ(group->ArchiveFileType(), StandardSpecifier<TpsMainArchiveFile>());
  ASSERT_EQ(group->NetLocation(), Form->FindComponent("Location1"));
  // Freeing the location clears the group's reference to it rather than leaving it dangling.
  vcl::Free(group->NetLocation());
  EXPECT_EQ(group->NetLocation(), nullptr);
}

TEST_F(FileRelatedTest, NetLocationAndSubPath) {
  TCustomInstall* driver = Driver();
  TInstallGroup* group = Group("Group", driver);
  TCustomInstallFile* file = File("File1", group);
  try {
    // With no location on the file, its group or as the default, the lookup throws, and the
    // message names the file.
    file->GetNetSubPath();
    ADD_FAILURE() << "no location";
  } catch (const IEFileRel_NoNetLocation& e) {
    EXPECT_EQ(e.Message(), "Could not find a net install location for File1");
  }
  TCustomNetInstallLocation* fallback = Location("Default", archive::ipFTP, "ftp.example");
  archive::DefaultNetLocation = fallback;
  EXPECT_EQ(file->GetNetLocation(), fallback);  // through the group, which has none
  TCustomNetInstallLocation* own = Location("Own", archive::ipHTTP, "web:80", "/pub/app");
  group->SetNetLocation(own);
  EXPECT_EQ(file->GetNetLocation(), own);
  // The host "web:80" loses its colon and becomes "web80". The directory "/pub/app" has its
  // slashes replaced, becoming "-pub-app". A backslash joins the two parts.
  EXPECT_EQ(file->GetNetSubPath(), "web80\\-pub-app");
  // Outer has no location of its own, so the default FTP location applies. Its empty directory
  // yields "FTP Root directory".
  EXPECT_EQ(Group("Outer", driver)->GetNetSubPath(), "ftp.example\\FTP Root directory");
  own->LoginInformation->Directory = "  ";
  // A directory of blanks counts as empty.
  EXPECT_EQ(file->GetNetSubPath(), "web80\\HTTP Root directory");
  TCustomInstallFile* loose = File("Loose", nullptr);
  EXPECT_EQ(loose->GetNetLocation(), fallback);
  // Only containers may hold files, so setting a plain file as a container throws.
  EXPECT_THROW(loose->SetContainer(File("NotAContainer", nullptr)), IECustomInstallFile);
}

// Records the percentage of each download status it hears.
class TPercentProbe : public tests::TProbe {
  VCL_CLASS(TPercentProbe, tests::TProbe)
public:
  void HandleEvent(TInstallContainer*, int code, vcl::TObject* po) override {
    // Only download-status events are recorded; their parameter carries the percentage.
    if (code == evDownloadStatus) Seen.push_back(po->As<TDownloadStatusParameter>()->Percent);
  }
  std::vector<int> Seen;
};
VCL_CLASS_IMPLEMENT(TPercentProbe);

TEST_F(FileRelatedTest, DataReceivedPercentAndSender) {
  TCustomInstall* driver = Driver();
  TInstallGroup* group = Group("Group", driver);
  TPercentProbe* probe = TPercentProbe::Create(Form);
  probe->SetContainer(group);
  int calls = 0;
  // The handler expects the group as the sender even though DataReceived is called with nullptr.
  group->OnDataReceived = [&](vcl::TObject* sender, const AnsiString& name, int, int, int, const void*) {
    EXPECT_EQ(sender, group);
    EXPECT_EQ(name, "Group.1");
    ++calls;
  };
  // Each case gives the bytes received, the total size and the expected percent. A size of 0
  // yields 0 whatever was received. For example, 1 of 8 gives 12.5, which rounds to 12, and 3 of 8
  // gives 37.5, which rounds to 38.
  struct Case {
    int total, size, percent;
  } cases[] = {{0, 0, 0}, {5, 0, 0}, {1, 8, 12}, {3, 8, 38}, {1, 200, 0}, {3, 200, 2}, {8, 8, 100}};
  std::vector<int> expected;
  for (const Case& c : cases) {
    group->DataReceived(nullptr, "Group.1", 1, c.total, c.size, nullptr);
    expected.push_back(c.percent);
  }
  EXPECT_EQ(probe->Seen, expected);  // a half goes to the even neighbour (12.5, 37.5, 0.5, 1.5)
  EXPECT_EQ(calls, static_cast<int>(std::size(cases)));
}

// An install run lists the record's subkeys once instead of reading every file's memo:
// a memo this process writes in the run is found at once, whatever the case of its
// key; another process's is found in the next run.
TEST_F(FileRelatedTest, ARunFindsTheMemosWrittenMeanwhile) {
  // The record key must be set before Driver() so that the run uses it.
  InstallRecordKey = kRecordKey;
  Driver();
  // Both archive files exist, so memos pointing at them count as local archives. A memo whose file
  // is gone is not taken, as the download test shows.
  for (const char* name : {"C:\\mine.1", "C:\\upper.1"}) std::ofstream(Machine.Host(name)) << "archive";
  TInstallGroup* mine = Group("Mine", TheInstall);
  TInstallGroup* upper = Group("Upper", TheInstall);
  TInstallGroup* theirs = Group("Theirs", TheInstall);
  // Writing a value creates the record key, so the run has a key to list.
  support::RegWriteString(support::hkLocalMachine, kRecordKey, "Marker", "");
  // A second connection to the same machine root stands for another process writing to the
  // registry.
  tests::OtherConnection other(Machine.Root());
  {
    // The scope is one run: at its start no group has a memo, so every first query is false.
    const support::KeptRegistryReads run;
    for (TInstallGroup* group : {mine, upper, theirs}) EXPECT_FALSE(group->IsArchiveLocal()) << group->Name();
    mine->StoreLocalFile("C:\\mine.1");
    // The memo is written straight to the registry under "UPPER", not "Upper", and is still found
    // within the same run.
    support::RegWriteString(support::hkLocalMachine, std::string(kRecordKey) + "\\UPPER", "LocalFile",
                            "C:\\upper.1");
    EXPECT_TRUE(mine->IsArchiveLocal());
    EXPECT_TRUE(upper->IsArchiveLocal());
    // The other process copies Mine's memo to Theirs. That copy is seen only after the run ends.
    other.CopyKey("MINE", "Theirs");
  }
  const support::KeptRegistryReads next;
  EXPECT_TRUE(theirs->IsArchiveLocal());
  AnsiString path;
  EXPECT_TRUE(theirs->ReadLocalFile(path));
  // The path read is Mine's archive, because the memo was copied from it.
  EXPECT_EQ(path, "C:\\mine.1");
}

class DownloadTest : public FileRelatedTest {
protected:
  // The archive is written before the server starts so that the server can serve it. The record
  // key is set before Driver(), as in the registry test.
  void SetUp() override {
    FileRelatedTest::SetUp();
    dir.Write("Group.1", archiveBytes);
    server = tests::StartHttpServer(dir.Path());
    InstallRecordKey = kRecordKey;
    Driver();
    group = Group("Group", TheInstall);
    group->SetNetLocation(Location("Location1", archive::ipHTTP, "127.0.0.1:" + std::to_string(server->Port())));
  }
  void TearDown() override {
    // The server is stopped before the base teardown frees the engine objects.
    server.reset();
    FileRelatedTest::TearDown();
  }
  std::string Content(const std::string& path) {
    // Paths are mapped to the host through Machine. A missing file yields an empty string.
    std::ifstream in(Machine.Host(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // 20000 bytes arrive in several blocks, so the handler below fires at least three times.
  std::string archiveBytes = tests::PatternBytes(20000);
  tests::TemporaryDirectory dir;
  std::unique_ptr<tests::ServerProcess> server;
  TInstallGroup* group = nullptr;
};

TEST_F(DownloadTest, DownloadsOnceAndMemorises) {
  EXPECT_FALSE(group->IsArchiveLocal());
  int blocks = 0;
  group->OnDataReceived = [&](vcl::TObject*, const AnsiString&, int, int, int, const void*) { ++blocks; };
  group->DownloadArchive();
  std::string first = group->LocalArchive;
  // The local copy keeps the archive's ".1" extension.
  EXPECT_EQ(first.substr(first.size() - 2), ".1");
  EXPECT_EQ(Content(first), archiveBytes);
  EXPECT_EQ(Memo("Group"), first);
  EXPECT_GE(blocks, 3);
  // The .TMP name reserved for the download must be removed after it.
  EXPECT_FALSE(vcl::FileExists(vcl::ChangeFileExt(first, ".TMP")));  // the reserved name is gone

  // With LocalArchive cleared, IsArchiveLocal can only succeed through the memo.
  group->LocalArchive.clear();
  EXPECT_TRUE(group->IsArchiveLocal());
  blocks = 0;
  group->DownloadArchive();  // the memo: nothing downloaded
  EXPECT_EQ(group->LocalArchive, first);
  EXPECT_EQ(blocks, 0);

  // Deleting the recorded file makes the memo stale, so the next call downloads again and rewrites
  // the memo.
  vcl::DeleteFile(first);
  group->DownloadArchive();  // the memorised file is gone: a new download
  EXPECT_EQ(Memo("Group"), group->LocalArchive);
  EXPECT_EQ(Content(group->LocalArchive), archiveBytes);
}

TEST_F(DownloadTest, CancelLeavesNeitherFileNorMemo) {
  group->OnDataReceived = [](vcl::TObject*, const AnsiString&, int, int, int, const void*) {
    // The abort flag is raised on the first block, and DownloadArchive turns it into EAIUserAbort.
    archive::NetDownloadAborted = true;
  };
  // The temp directory is taken from the folder that TempFileName(false) uses. It must be empty of
  // files after the abort.
  AnsiString tempDir = support::AddTrailingBackslash(vcl::ExtractFilePath(support::TempFileName(false)));
  EXPECT_THROW(group->DownloadArchive(), support::EAIUserAbort);
  EXPECT_TRUE(group->LocalArchive.empty());
  vcl::TSearchRec found;
  // A nonzero FindFirst result means nothing matched. Any leftover file is printed by name.
  EXPECT_NE(vcl::FindFirst(tempDir + "*.*", vcl::faAnyFile & ~vcl::faDirectory, found), 0) << found.Name;
  vcl::FindClose(found);
  EXPECT_EQ(Memo("Group"), "");
  // After the download, the location's related-data handler is unhooked again.
  EXPECT_FALSE(group->NetLocation()->OnRelatedDataReceived);
}

// A download under way is recorded before its first byte, not as the archive; the
// partial file a killed run's download left goes with the next download, or with
// the record.
TEST_F(DownloadTest, ADownloadUnderWayIsRecordedAndAKilledOnesFileGoes) {
  std::string seen;
  bool taken = true;
  group->OnDataReceived = [&](vcl::TObject*, const AnsiString&, int, int, int, const void*) {
    // Only the first block is examined, when the memo has just been written.
    if (!seen.empty()) return;
    seen = Memo("Group");
    AnsiString path;
    // During the download the memo is marked partial, so ReadLocalFile must not accept it as an
    // archive.
    taken = group->ReadLocalFile(path);
  };
  group->DownloadArchive();
  EXPECT_EQ(seen, group->LocalArchive);
  EXPECT_FALSE(taken) << "a partial file is no archive";
  EXPECT_TRUE(group->IsArchiveLocal());

  const std::string memo = std::string(kRecordKey) + "\\Group";
  // This simulates a killed run. It leaves a "half" file under a temp name with the .1 extension,
  // and a memo with Partial set to 1.
  auto leaveKilledDownload = [&] {
    const AnsiString partial = vcl::ChangeFileExt(support::TempFileName(false), ".1");
    std::ofstream(Machine.Host(vcl::ExtractFileDir(partial)) + "/" + vcl::ExtractFileName(partial)) << "half";
    support::RegWriteString(support::hkLocalMachine, memo, "LocalFile", partial);
    support::RegWriteString(support::hkLocalMachine, memo, "Partial", "1");
    return partial;
  };
  AnsiString partial = leaveKilledDownload();
  group->LocalArchive.clear();
  // A partial memo does not count as a local archive.
  EXPECT_FALSE(group->IsArchiveLocal());
  group->DownloadArchive();
  // Either the partial file was deleted, which reads as empty, or the new download reused its
  // name.
  EXPECT_NE(Content(partial), "half") << "gone, or its name taken again by the new download";
  EXPECT_EQ(Content(group->LocalArchive), archiveBytes);
  EXPECT_EQ(Memo("Group"), group->LocalArchive);

  partial = leaveKilledDownload();
  // Removing the install record also deletes the partial file the memo names.
  TheInstall->RemoveInstallRecord();
  EXPECT_FALSE(vcl::FileExists(partial));
}

TEST_F(DownloadTest, MissingOrIncompleteLocation) {
  // A blank host makes the location incomplete, and the error names the NetLocation property.
  group->NetLocation()->LoginInformation->Hostname = "";
  try {
    group->DownloadArchive();
    ADD_FAILURE();
  } catch (const IEFileRelated& e) {
    EXPECT_EQ(e.Message(),
              "Group could not install itself because the TNetLocation component's properties, in the NetLocation "
              "property, have not been filled in");
  }
  // TearDown cleared the default location earlier, so with this one removed there is none at all.
  group->SetNetLocation(nullptr);
  try {
    group->DownloadArchive();
    ADD_FAILURE();
  } catch (const translator::IException&) {
    // The missing-location error must reach the caller as a plain rtl::Exception, not as a
    // translator exception.
    ADD_FAILURE() << "not translated";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Could not find a net install location for Group");
  }
}

TEST_F(DownloadTest, DownloadsInOneSecondGetFilesOfTheirOwn) {
  dir.Write("GroupB.1", "archive of group B");
  TInstallGroup* second = Group("GroupB", TheInstall);
  second->SetNetLocation(group->NetLocation());
  // The name the next reservation would take already holds another archive.
  AnsiString taken = vcl::ChangeFileExt(support::TempFileName(false), ".1");
  // Filling the name the next reservation would take forces the download to pick another name. The
  // check below shows that file left unchanged.
  std::ofstream(Machine.Host(vcl::ExtractFileDir(taken)) + "/" + vcl::ExtractFileName(taken)) << "another archive";
  group->DownloadArchive();
  second->DownloadArchive();
  EXPECT_NE(group->LocalArchive, second->LocalArchive);
  EXPECT_EQ(Content(group->LocalArchive), archiveBytes);
  EXPECT_EQ(Content(second->LocalArchive), "archive of group B");
  EXPECT_EQ(Content(taken), "another archive");
  EXPECT_FALSE(vcl::FileExists(vcl::ChangeFileExt(group->LocalArchive, ".TMP")));  // no placeholder left
  EXPECT_FALSE(vcl::FileExists(vcl::ChangeFileExt(second->LocalArchive, ".TMP")));
}

TEST_F(DownloadTest, FailedDownloadLeavesNoArchive) {
  TInstallGroup* missing = Group("Missing", TheInstall);  // the server has no Missing.1
  missing->SetNetLocation(group->NetLocation());
  AnsiString tempDir = support::AddTrailingBackslash(vcl::ExtractFilePath(support::TempFileName(false)));
  // The server has no such file, so the download throws, and the test does not care which
  // exception.
  EXPECT_ANY_THROW(missing->DownloadArchive());
  EXPECT_TRUE(missing->LocalArchive.empty());
  EXPECT_FALSE(missing->IsArchiveLocal());
  vcl::TSearchRec found;
  EXPECT_NE(vcl::FindFirst(tempDir + "*.*", vcl::faAnyFile & ~vcl::faDirectory, found), 0) << found.Name;
  vcl::FindClose(found);
}

// Files of a web installation without archives of their own read their directory's
// net archive, downloaded once by the first of them: from the memo, or, when the
// memo could not be written, from the directory's own note of it.
TEST_F(DownloadTest, WebFilesShareTheirContainersDownload) {
  // The distribution type is saved so that each pass can restore it at its end.
  TDistributeType distribution = TheInstall->DistributeType;
  for (bool memoRefused : {false, true}) {
    SCOPED_TRACE(memoRefused ? "memo refused" : "memo kept");
    // Each pass starts from an empty record key, which is recreated with a marker value.
    support::RegDeleteKeyTree(support::hkLocalMachine, kRecordKey);
    support::RegWriteString(support::hkLocalMachine, kRecordKey, "Marker", "");
    if (memoRefused) {
      // Read-only rights on the record key make the memo write fail in the second pass.
      ASSERT_TRUE(win::SetRegistryKeyRights(win::HKEY_LOCAL_MACHINE, kRecordKey + 1, win::KEY_READ));
    }
    TInstallDirectory* web = TInstallDirectory::Create(Form);
    web->SetName("Web");
    web->SetContainer(TheInstall);
    web->SetNetLocation(group->NetLocation());
    std::vector<TCustomInstallFile*> files;
    for (const char* name : {"a.txt", "b.txt"}) {
      std::ofstream(Machine.Host("C:\\") + "/" + name) << "content of " << name;
      TCustomInstallFile* file = TCustomInstallFile::CreateInContainer(TInstallFile::StaticClass(), Form,
                                                                       AnsiString("C:\\") + name, web);
      file->SetName(std::string("F") + name[0]);
      // Null specifiers make the archive and destination paths absolute.
      file->SetArchiveFileType(nullptr);
      file->SetArchiveFile("C:\\build\\Web.1");
      file->SetDestDirType(nullptr);
      file->SetDestDir("C:\\dest");
      file->AddToArchive = archive::lzcOnlyAdd;
      // The compress state produces C:\build\Web.1, which is then moved to the served directory.
      // The install therefore has to download it.
      file->SetState(ifsCompress);
      files.push_back(file);
    }
    dir.Write("Web.1", Content("C:\\build\\Web.1"));
    vcl::DeleteFile("C:\\build\\Web.1");
    TheInstall->DistributeType = dtWeb;
    int blocks = 0;
    web->OnDataReceived = [&](vcl::TObject*, const AnsiString&, int, int, int, const void*) { ++blocks; };
    // The first file's install downloads the directory's archive.
    files[0]->Install();
    EXPECT_GT(blocks, 0);
    // A memo exists only in the pass where the key stays writable.
    EXPECT_EQ(Memo("Web").empty(), memoRefused);
    blocks = 0;
    files[1]->Install();
    // No blocks arrive for the second file: it reuses the first download, either through the memo
    // or through the directory's own note.
    EXPECT_EQ(blocks, 0);
    EXPECT_EQ(Content("C:\\dest\\a.txt"), "content of a.txt");
    EXPECT_EQ(Content("C:\\dest\\b.txt"), "content of b.txt");
    TheInstall->DistributeType = distribution;
    // The downloaded archive and the directory are removed, so the next pass downloads from
    // scratch.
    vcl::DeleteFile(web->LocalArchive);
    web->Free();
  }
}

}  // namespace
