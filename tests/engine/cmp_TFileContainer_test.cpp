/*
 * Tests the engine's install containers, the driver and the directories hung under it, on the
 * fixture's form. SetUp points the driver's archive at C:\build\main.1 and its destination at
 * C:\dest with no specifier, the Directory and File helpers build a tree below it with sources
 * written to C:\src, and ArchiveIDs reads back what Compress wrote. Subclasses open two seams:
 * TOpenDirectory sets the walk state directly so information codes reach a container without a
 * real operation, and TCursorDirectory records the screen cursor inside the reads of its files'
 * information.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/cmp_TFileContainer.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/cmp_TpsFileContainer.h"
#include "engine/routines_InstallState.h"
#include "tests/engine/engine_fixture.h"
#include "vcl/list.h"

namespace {

using namespace engine;
using tests::Put;
using tests::EngineTest;

// A directory whose walk state a test sets directly, to feed it information codes.
class TOpenDirectory : public TInstallDirectory {
  VCL_CLASS(TOpenDirectory, TInstallDirectory)
public:
  // Setting state_ alone runs no copy or install; the tests put it back to fcsNone when they are
  // done.
  void Walk(uint8_t state) { state_ = state; }
};

VCL_CLASS_IMPLEMENT(TOpenDirectory);

// A directory that notes the screen's cursor when asked for its files' information.
class TCursorDirectory : public TInstallDirectory {
  VCL_CLASS(TCursorDirectory, TInstallDirectory)
public:
  void ReadArchiveInfo() override {
    // The cursor is noted before the base read runs, so it is the one the parent left showing.
    Seen.push_back(vcl::Screen->Cursor());
    TInstallDirectory::ReadArchiveInfo();
  }
  void ReadInfoFromFiles() override {
    Seen.push_back(vcl::Screen->Cursor());
    TInstallDirectory::ReadInfoFromFiles();
  }
  std::vector<vcl::TCursor> Seen;
};

VCL_CLASS_IMPLEMENT(TCursorDirectory);

// A file name made into a component name, e.g. "a.txt" becomes "a_txt", the name the tests look
// for.
AnsiString ComponentName(AnsiString fileName) {
  for (char& c : fileName)
    if (c == '.') c = '_';
  return fileName;
}

class FileContainerTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Every test's tree hangs from this driver; with a nil type the paths are taken as they stand.
    driver = Driver();
    driver->SetArchiveFileType(nullptr);
    driver->SetArchiveFile("C:\\build\\main.1");
    driver->SetDestDirType(nullptr);
    driver->SetDestDir("C:\\dest");
  }
  void TearDown() override {
    // DefaultNetLocation is a global that one test sets, so it is reset for the rest.
    archive::DefaultNetLocation = nullptr;
    EngineTest::TearDown();
  }
  template <class T = TInstallDirectory>
  T* Directory(const std::string& name, TInstallContainer* container) {
    // Owned by Form, so Form->FindComponent sees it and the fixture's teardown frees it.
    T* dir = T::Create(Form);
    dir->SetName(name);
    dir->SetContainer(container);
    return dir;
  }
  // A file with content in C:\src, destined for its container's directory.
  TCustomInstallFile* File(const std::string& name, TInstallContainer* container, const std::string& content) {
    Put("C:\\src\\" + name, content);
    // Made in the container from its source path; the TpsContainerDestDir type sends it to
    // whatever destination its container has.
    TCustomInstallFile* file = TCustomInstallFile::CreateInContainer(TInstallFile::StaticClass(), Form,
                                                                     "C:\\src\\" + name, container);
    file->SetName(ComponentName(name));
    file->SetDestDirType(StandardSpecifier<TpsContainerDestDir>());
    return file;
  }
  // The ids held by an archive, ascending.
  std::vector<int> ArchiveIDs(const AnsiString& path) {
    archive::TVornCompress* reader = archive::TVornCompress::Create(nullptr);
    reader->SetCompressedFile(path);
    std::vector<int> ids;
    // Every id up to MaxID is probed, so the result comes out ascending.
    for (int id = 0; id <= archive::TVornCompress::MaxID; ++id)
      if (reader->IndexOfID(id) >= 0) ids.push_back(id);
    reader->Free();
    return ids;
  }

  TCustomInstall* driver = nullptr;
};

std::vector<int> Sorted(std::vector<int> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Sends a progress code for file with bytes done from the file up to its container.
void Progress(TCustomInstallFile* file, int bytes, bool finished) {
  // icCopyProgress takes a list of the file and a status parameter; both are freed here once the
  // code has been handled.
  TFileStatusParameter* param = TFileStatusParameter::Create();
  param->BytesOfFile = bytes;
  param->FileStats.FileFinished = finished;
  param->FileStats.FileSize = file->FileSize;
  vcl::TList* list = vcl::TList::Create();
  list->Add(file);
  list->Add(param);
  file->Container()->DoInformationEventControl(file, icCopyProgress, list);
  list->Free();
  param->Free();
}

TEST_F(FileContainerTest, CompanionsAreNumberedAndFollowTheirContainer) {
  // Each directory gets its companion psFileContainer, named with a growing suffix; the driver
  // gets none.
  TInstallDirectory* one = Directory("Dir1", driver);
  TInstallDirectory* two = Directory("Dir2", driver);
  ASSERT_TRUE(one->Companion && two->Companion);
  EXPECT_EQ(one->Companion->Name(), "psFileContainer");
  EXPECT_EQ(two->Companion->Name(), "psFileContainer1");
  EXPECT_EQ(driver->Companion, nullptr);
  // Freeing the companion clears the directory's pointer, and freeing a directory takes its
  // companion off the form.
  vcl::Free(one->Companion);
  EXPECT_EQ(one->Companion, nullptr);
  two->Free();
  EXPECT_EQ(Form->FindComponent("psFileContainer1"), nullptr);
}

TEST_F(FileContainerTest, ProgressClimbsWithEachLevelsOwnTotals) {
  auto* outer = Directory<TOpenDirectory>("Outer", driver);
  auto* dir = Directory<TOpenDirectory>("Dir", outer);
  TCustomInstallFile* a = File("a.txt", dir, "");
  TCustomInstallFile* b = File("b.txt", outer, "");
  a->FileSize = 300;
  b->FileSize = 100;
  std::vector<std::string> seen;
  auto record = [&](const std::string& level) {
    return [&seen, level](TCustomInstallFile* f, int, int total) {
      seen.push_back(level + ":" + f->Name() + ":" + std::to_string(total));
    };
  };
  dir->OnStatus = record("dir");
  outer->OnStatus = record("outer");

  // Both containers are still at fcsNone, and a container that is not walking ignores progress.
  Progress(a, 150, false);  // idle containers drop it
  EXPECT_TRUE(seen.empty());

  outer->Walk(fcsCopy);
  dir->Walk(fcsCopy);
  // The tree size counts sub-containers (300 + 100 = 400), while GetFilesSize counts only the
  // container's own files (b, 100).
  outer->TotalBytes = outer->GetTreeSize(false);
  dir->TotalBytes = dir->GetTreeSize(false);
  EXPECT_EQ(outer->TotalBytes, 400);
  EXPECT_EQ(outer->GetFilesSize(false), 100);
  Progress(a, 150, false);
  Progress(a, 300, true);
  outer->DoInformationEventControl(b, icFileSkippedByRule, b);  // a skip counts the whole file
  // Traced: dir 150/300 = 50 and outer 150/400 = 37.5 shown as 38, then dir 300/300 = 100 and
  // outer 300/400 = 75, then the skip of b adds its 100 bytes, 400/400 = 100.
  EXPECT_EQ(seen, (std::vector<std::string>{"dir:a_txt:50", "outer:a_txt:38", "dir:a_txt:100", "outer:a_txt:75",
                                            "outer:b_txt:100"}));
  EXPECT_EQ(dir->BytesDone, 300);
  EXPECT_EQ(outer->BytesDone, 400);

  // A zero total gives 0 rather than a division by zero.
  dir->TotalBytes = 0;  // nothing to divide by: 0 per cent
  seen.clear();
  Progress(a, 10, false);
  EXPECT_EQ(seen.front(), "dir:a_txt:0");
  outer->Walk(fcsNone);
  dir->Walk(fcsNone);
}

TEST_F(FileContainerTest, InformationCodesCheckTheirParameter) {
  auto* dir = Directory<TOpenDirectory>("Dir", driver);
  TCustomInstallFile* file = File("a.txt", dir, "x");
  dir->Walk(fcsCopy);
  vcl::TList* list = vcl::TList::Create();
  // Each code is sent to dir and the message of the IEFileContainer it throws is returned, or ""
  // when it throws none.
  auto message = [&](int code, vcl::TObject* po) -> std::string {
    try {
      dir->DoInformationEventControl(file, code, po);
    } catch (const IEFileContainer& e) {
      return e.Message();
    }
    return "";
  };
  // Each code checks its parameter in its own way: nil, a non-file, a non-list, a short list, a
  // wrong second entry, or a wrong parameter class.
  EXPECT_EQ(message(icCopyProgress, nullptr), "Dir got a nil PO parameter");
  EXPECT_EQ(message(icReplacing, driver), "DoInformationEventControl parameter is not TInstallFile");
  EXPECT_EQ(message(icInstallProgress, file), "DoInformationEventControl--PO is not a TList object");
  list->Add(file);
  EXPECT_EQ(message(icNewDisk, list), "DoInformationEventControl--Not engouh parameters for status event");
  list->Add(file);
  EXPECT_EQ(message(icNewDisk, list), "DoInformationEventControl says bad 2 parameter");
  EXPECT_EQ(message(icCompressProgress, list), "DoInformationEventControl says bad second parameter");
  EXPECT_EQ(message(icFileSkippedByEvent, driver), "DoInformationEventControl says bad first parameter");
  EXPECT_EQ(message(icDownloadProgress, file), "The PO object passed to Dir is not a TDownloadStatusParameter object");
  // icFileInstalled accepts a nil parameter.
  EXPECT_EQ(message(icFileInstalled, nullptr), "");

  TDiskParameter* disk = TDiskParameter::Create();
  disk->NewDisk = 2;
  disk->Path = "A:\\";
  // The second list entry, which was the file, becomes the disk parameter that icNewDisk expects.
  list->Put(1, disk);
  EXPECT_EQ(message(icNewDisk, list), "");  // no handler: the path stays, nobody answered
  EXPECT_EQ(disk->Path, "A:\\");
  EXPECT_EQ(file->Tag(), 0);
  // The handler's answer is written back into the parameter's Path, and the file's Tag becomes 1
  // only after a handler answered.
  dir->OnNewDisk = [](TCustomInstallFile*, int n, AnsiString& path) { path = "B:\\disk" + std::to_string(n); };
  EXPECT_EQ(message(icNewDisk, list), "");
  EXPECT_EQ(disk->Path, "B:\\disk2");
  EXPECT_EQ(file->Tag(), 1);
  disk->Free();
  list->Free();
  dir->Walk(fcsNone);
}

TEST_F(FileContainerTest, CompressPutsEveryFileIntoTheArchiveItsContainerChose) {
  TInstallDirectory* dir = Directory("Dir", driver);
  TCustomInstallFile* a = File("a.txt", dir, "alpha");
  TCustomInstallFile* b = File("b.txt", dir, "bravo bravo");
  TCustomInstallFile* top = File("top.txt", driver, "top");
  TCustomInstallFile* own = File("own.txt", dir, "own");
  // own has its own archive, \own.1 under the main install's C:\dest, instead of its container's.
  own->SetArchiveFileType(StandardSpecifier<TpsMainInstall>());  // C:\dest
  own->SetArchiveFile("\\own.1");
  b->Include = false;
  std::vector<int> done;
  driver->OnStatus = [&](TCustomInstallFile*, int, int total) { done.push_back(total); };
  Put("C:\\build\\main.1", "stale");

  // coIncludeExcluded puts b in despite Include being false; coRelocateArchives moves own's
  // archive below C:\build, and "stale" is overwritten by the real archive.
  driver->Compress(coRelocateArchives | coForceNetFilesLocal | coIncludeExcluded);

  // top, a and b all land in main.1 because dir names no archive of its own.
  EXPECT_EQ(ArchiveIDs("C:\\build\\main.1"), Sorted({top->UniqueID, a->UniqueID, b->UniqueID}));
  // a foreign archive is re-rooted below the main archive's directory
  EXPECT_EQ(ArchiveIDs("C:\\build\\dest\\own.1"), (std::vector<int>{own->UniqueID}));
  // Everything Compress changed on the files for the run is back as it was.
  EXPECT_FALSE(b->Include);
  EXPECT_EQ(own->ArchiveFile(), "\\own.1");
  EXPECT_EQ(own->ArchiveFileType(), StandardSpecifier<TpsMainInstall>());
  EXPECT_EQ(a->ArchiveFileType(), StandardSpecifier<TpsContainerArchiveFile>());
  EXPECT_EQ(a->ArchivedState, 2);
  // The sum of the contents: "alpha" 5 + "bravo bravo" 11 + "top" 3 + "own" 3 = 22.
  EXPECT_EQ(driver->TotalBytes, 22);
  ASSERT_FALSE(done.empty());
  EXPECT_EQ(done.back(), 100);
  EXPECT_EQ(driver->State(), fcsNone);

  // Without coIncludeExcluded the excluded file stays out.
  driver->Compress(coForceNetFilesLocal);
  EXPECT_EQ(ArchiveIDs("C:\\build\\main.1"), Sorted({top->UniqueID, a->UniqueID}));
  // The shared compressor's status handler is cleared after the run.
  EXPECT_FALSE(SharedCompressor->OnStatus);  // no handler of a file is left behind

  // A failing compression still gets its settings back.
  b->OnBeforeCompress = [](TCustomInstallFile*) { throw rtl::Exception("refused"); };
  // The throw from b's handler ends Compress, yet b's Include, AddToArchive and archive type and
  // both containers' states are all reset.
  EXPECT_THROW(driver->Compress(coRelocateArchives | coIncludeExcluded | coForceNetFilesLocal), rtl::Exception);
  EXPECT_FALSE(b->Include);
  EXPECT_EQ(b->AddToArchive, archive::lzcOverwrite);
  EXPECT_EQ(b->ArchiveFileType(), StandardSpecifier<TpsContainerArchiveFile>());
  EXPECT_EQ(driver->State(), fcsNone);
  EXPECT_EQ(dir->State(), fcsNone);
}

TEST_F(FileContainerTest, DirectoriesMadeByADesignerAreNumbered) {
  Form->SetDesigning(true);
  // Only while designing is a description given; the driver counts as directory 1, so the first
  // directory made is number 2.
  EXPECT_EQ(Directory("Dir1", driver)->Description, "Install Directory 2");  // the driver is the first
  EXPECT_EQ(Directory("Dir2", driver)->Description, "Install Directory 3");
  Form->SetDesigning(false);
  EXPECT_EQ(Directory("Dir3", driver)->Description, "");
}

TEST_F(FileContainerTest, CompressRefusalsAndNetLocations) {
  TInstallDirectory* dir = Directory("Dir", driver);
  File("a.txt", dir, "alpha");
  try {
    // The two force options conflict, and Compress refuses before touching any file.
    driver->Compress(coForceNetFilesLocal | coForceFilesNet);
    ADD_FAILURE();
  } catch (const IEFileContainer& e) {
    EXPECT_EQ(e.Message(), "Cannot pass both coForceNetFilesLocal and coForceFilesNet to Compress");
  }
  // Forcing files onto the net needs a net location; the refusal still leaves both containers at
  // fcsNone.
  EXPECT_THROW(driver->Compress(coForceFilesNet), IEFileRel_NoNetLocation);
  EXPECT_EQ(driver->State(), fcsNone);
  EXPECT_EQ(dir->State(), fcsNone);

  archive::TCustomNetInstallLocation* location = archive::TCustomNetInstallLocation::Create(Form);
  location->LoginInformation->Hostname = "web";
  location->LoginInformation->Directory = "pub";
  archive::DefaultNetLocation = location;
  // With a location the archive goes below C:\build\web\pub, named after the container, and no
  // main.1 is written since the driver itself holds no file.
  driver->Compress(coForceFilesNet);
  EXPECT_EQ(dir->LocalArchive, "C:\\build\\web\\pub\\Dir.1");
  EXPECT_EQ(ArchiveIDs(dir->LocalArchive).size(), 1u);
  EXPECT_FALSE(vcl::FileExists("C:\\build\\main.1"));
}

TEST_F(FileContainerTest, ExcludedContainerIsLeftAlone) {
  TInstallDirectory* dir = Directory("Dir", driver);
  File("a.txt", dir, "alpha");
  dir->Include = false;
  int before = 0, done = 0;
  dir->OnBeforeProcess = [&](TInstallContainer*) { ++before; };
  tests::TProbe* probe = Probe("Probe", rtDialog, dir);
  probe->Log = &Log;
  // The excluded container still fires OnBeforeProcess and sends evOperationDone to the probe once
  // for each operation, but copies nothing.
  dir->Compress(0);
  dir->Copy();
  for (const std::string& line : Log) done += line == "Probe:" + std::to_string(evOperationDone);
  EXPECT_EQ(before, 2);
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(vcl::DirectoryExists("C:\\dest"));
}

TEST_F(FileContainerTest, CopyTakesFilesBeforeSubContainers) {
  TInstallDirectory* dir = Directory("Dir", driver);
  // A relative destination, resolved under the driver's C:\dest.
  dir->SetDestDir("\\sub");
  File("inner.txt", dir, "inner");
  File("outer.txt", driver, "outer");
  std::vector<std::string> order;
  auto record = [&](TCustomInstallFile* f) { order.push_back(f->Name()); };
  for (int i = 0; i < AllInstallFiles->Count(); ++i) AllInstallFiles->Get(i)->OnBeforeCopy = record;
  // Setting the state to fcsCopy runs the copy, the driver's own files before those of its
  // sub-containers, and the state ends at fcsNone.
  driver->SetState(fcsCopy);
  EXPECT_EQ(order, (std::vector<std::string>{"outer_txt", "inner_txt"}));
  EXPECT_TRUE(vcl::FileExists("C:\\dest\\outer.txt"));
  EXPECT_TRUE(vcl::FileExists("C:\\dest\\sub\\inner.txt"));
  EXPECT_EQ(driver->State(), fcsNone);
}

TEST_F(FileContainerTest, InstallFiresAfterInstallObjectsAndEndsIdle) {
  TInstallDirectory* dir = Directory("Dir", driver);
  std::vector<std::string> events;
  // During the handler the container is at fcsInstall.
  dir->OnBeforeInstallObjects = [&](TInstallContainer*) {
    events.push_back("before");
    EXPECT_EQ(dir->State(), fcsInstall);
  };
  dir->OnAfterInstallObjects = [&](TInstallContainer*, bool aborted) {
    events.push_back(aborted ? "after:aborted" : "after");
  };
  dir->Install();
  // With FiresAfterInstallObjects off, a throw from the before handler gives no after event, which
  // is why events holds only the first run's pair.
  dir->FiresAfterInstallObjects = false;
  dir->OnBeforeInstallObjects = [&](TInstallContainer*) { throw rtl::Exception("handler"); };
  EXPECT_THROW(dir->Install(), rtl::Exception);
  EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
  EXPECT_EQ(dir->State(), fcsNone);
  // This directory has no local archive path, so asking for one throws.
  EXPECT_THROW(dir->GetLocalArchivePath(), IEFileContainer);
}

TEST_F(FileContainerTest, TheHourglassShowsWhileAContainerInstallsOrReadsItsFilesAndTheCursorComesBack) {
  TInstallDirectory* dir = Directory("Dir", driver);
  auto* sub = Directory<TCursorDirectory>("Sub", dir);
  vcl::Screen->SetCursor(vcl::crCross);
  std::vector<vcl::TCursor> seen;
  dir->OnBeforeInstallObjects = [&](TInstallContainer*) { seen.push_back(vcl::Screen->Cursor()); };
  dir->OnAfterInstallObjects = [&](TInstallContainer*, bool) { seen.push_back(vcl::Screen->Cursor()); };
  dir->Install();
  // The hourglass shows while installing, and the previous cursor is back by the after event.
  EXPECT_EQ(seen, (std::vector<vcl::TCursor>{vcl::crHourGlass, vcl::crCross}));
  dir->OnBeforeInstallObjects = [](TInstallContainer*) { throw rtl::Exception("handler"); };
  EXPECT_THROW(dir->Install(), rtl::Exception);
  EXPECT_EQ(vcl::Screen->Cursor(), vcl::crCross) << "restored on an exception";

  sub->Seen.clear();
  // Reads on dir reach sub with the hourglass already showing, and the cursor is restored
  // afterwards.
  dir->ReadArchiveInfo();
  dir->ReadInfoFromFiles();
  EXPECT_EQ(sub->Seen, (std::vector<vcl::TCursor>{vcl::crHourGlass, vcl::crHourGlass}));
  EXPECT_EQ(vcl::Screen->Cursor(), vcl::crCross);
}

TEST_F(FileContainerTest, FindFileByPathAndRemoveMissingFiles) {
  TInstallDirectory* dir = Directory("Dir", driver);
  TCustomInstallFile* a = File("a.txt", dir, "alpha");
  TCustomInstallFile* b = File("b.txt", dir, "bravo");
  // Matching ignores case and uses the file's current source directory and name.
  EXPECT_EQ(dir->FindFileByPath("c:\\SRC\\B.TXT"), b);
  EXPECT_EQ(dir->FindFileByPath("C:\\src\\c.txt"), nullptr);
  // Found by the path it has now, in the container it is in now.
  b->SetFileName("c.txt");
  EXPECT_EQ(dir->FindFileByPath("C:\\src\\b.txt"), nullptr);
  EXPECT_EQ(dir->FindFileByPath("C:\\SRC\\C.TXT"), b);
  b->SetIncludeFromDir("C:\\other");
  EXPECT_EQ(dir->FindFileByPath("C:\\src\\c.txt"), nullptr);
  EXPECT_EQ(dir->FindFileByPath("c:\\other\\c.txt"), b);
  // Only the container the file is in finds it: dir no longer does, the driver does, and the
  // driver does not look into dir.
  b->SetContainer(driver);
  EXPECT_EQ(dir->FindFileByPath("C:\\other\\c.txt"), nullptr);
  EXPECT_EQ(driver->FindFileByPath("C:\\other\\c.txt"), b);
  b->SetIncludeFromDir("C:\\src");
  b->SetFileName("b.txt");
  b->SetContainer(dir);
  EXPECT_EQ(driver->FindFileByPath("C:\\src\\b.txt"), nullptr);
  EXPECT_EQ(dir->FindFileByPath("C:\\src\\b.txt"), b);
  vcl::DeleteFile("C:\\src\\a.txt");
  // RemoveMissingFiles frees a, whose source is gone, so its component leaves the form; b, still
  // present, stays.
  dir->RemoveMissingFiles();
  EXPECT_EQ(dir->InstallFileCount(), 1);
  EXPECT_EQ(dir->InstallFiles(0), b);
  EXPECT_EQ(Form->FindComponent("a_txt"), nullptr);
  (void)a;
  EXPECT_EQ(dir->FindFileByPath("C:\\src\\a.txt"), nullptr) << "freed";
  // Freeing the directory frees the files it holds, taking their components off the form.
  dir->Free();  // frees its files
  EXPECT_EQ(Form->FindComponent("b_txt"), nullptr);
}

}  // namespace
