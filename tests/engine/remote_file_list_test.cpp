// The remote file list of net and web distribution: filelist.lst fetched from a
// loopback HTTP server and applied to the install files by name.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "archive/cmp_TNetInstallLocation.h"
#include "archive/routines_ArchiveFiles.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/routines_DigestList.h"
#include "support/exceptions_Tamberly.h"
#include "tests/common/local_servers.h"
#include "tests/engine/engine_fixture.h"
#include "win/files.h"

namespace {

using namespace engine;

// One record as the file list's layout has it.
std::string Record(const std::string& name, int32_t size, double date, const std::string& version) {
  // Builds one 80-byte record: size in bytes 0 to 3, date at 8 to 15, name from 16 and version
  // from 56; all other bytes stay zero, so a short name is zero-padded.
  std::string r(80, '\0');
  // The size is written little-endian byte by byte, so 1234 becomes D2 04 00 00 whatever the host
  // order.
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>(static_cast<uint32_t>(size) >> (8 * i));
  // The date keeps the host's double layout.
  std::memcpy(r.data() + 8, &date, sizeof date);
  r.replace(16, name.size(), name);
  r.replace(56, version.size(), version);
  return r;
}

// The count is written as given and never checked against the records, so tests can build lists
// whose count is wrong; -1 becomes FF FF FF FF.
std::string List(int32_t count, const std::string& records) {
  std::string head(4, '\0');
  for (int i = 0; i < 4; ++i) head[i] = static_cast<char>(static_cast<uint32_t>(count) >> (8 * i));
  return head + records;
}

class RemoteFileListTest : public tests::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    server_ = tests::StartHttpServer(served_.Path());
    driver_ = Driver();
    auto* location = archive::TCustomNetInstallLocation::Create(Form);
    location->SetName("Location1");
    location->LoginInformation->Protocol = archive::ipHTTP;
    location->LoginInformation->Hostname = "127.0.0.1:" + std::to_string(server_->Port());
    driver_->SetNetLocation(location);
    driver_->DistributeType = dtWeb;
    for (const char* name : {"Alpha", "Beta"}) {
      TCustomInstallFile* file = TInstallFile::Create(Form);
      file->SetName(name);
      file->SetFileName(std::string(name) + ".txt");
      file->SetContainer(driver_);
      file->FileSize = 1;
      file->Version = "0.0.0.1";
    }
    // Counting this event shows whether a call actually fetched the list.
    driver_->OnBeforeReadArchiveInfo = [this](vcl::TObject*) { ++reads_; };
  }
  // These globals outlive the test, so they are put back before the next one.
  void TearDown() override {
    archive::NetDownloadAborted = false;
    archive::DefaultNetLocation = nullptr;
    driver_->Installing = false;
    EngineTest::TearDown();
  }
  TCustomInstallFile* File(const char* name) { return Form->FindComponent(name)->As<TCustomInstallFile>(); }
  // No copy of the list is left in the temporary folder.
  bool NoListLeft() {
    // The temporary folder is a path on the machine; Host maps it to the directory that is
    // actually listed.
    char temp[win::MAX_PATH];
    win::GetTempPath(sizeof temp, temp);
    for (const auto& entry : std::filesystem::directory_iterator(Machine.Host(temp)))
      if (entry.path().extension() == ".lst") return false;
    return true;
  }

  tests::TemporaryDirectory served_;
  std::unique_ptr<tests::ServerProcess> server_;
  TCustomInstall* driver_ = nullptr;
  int reads_ = 0;
};

TEST_F(RemoteFileListTest, RecordsApplyByNameWithoutCaseOnceAProcess) {
  // The lowercase alpha still matches Alpha, while Nobody matches no file and is skipped.
  served_.Write("filelist.lst", List(2, Record("alpha", 1234, 29221.5, "1.2.3.4") + Record("Nobody", 9, 1, "9")));
  driver_->ReadArchiveInfo();
  EXPECT_EQ(File("Alpha")->FileSize, 1234);
  EXPECT_EQ(File("Alpha")->FileDate, 29221.5);
  EXPECT_EQ(File("Alpha")->Version, "1.2.3.4");
  EXPECT_EQ(File("Beta")->FileSize, 1);
  EXPECT_EQ(reads_, 1);
  EXPECT_TRUE(NoListLeft());

  // A changed list is neither fetched nor applied while the read flag is still set.
  served_.Write("filelist.lst", List(1, Record("Beta", 5, 0, "")));
  driver_->ReadArchiveInfo();  // read once per process: no download, no events
  EXPECT_EQ(File("Beta")->FileSize, 1);
  EXPECT_EQ(reads_, 1);
}

TEST_F(RemoteFileListTest, ARecordHoldingTheFirst39CharactersOfALongerNameAppliesToItsFile) {
  const std::string name = "AlphaWithAComponentNameOfMoreThan39Characters";
  TCustomInstallFile* file = TInstallFile::Create(Form);
  file->SetName(name);
  file->SetContainer(driver_);
  // Only 39 characters of the 45-character name are stored, yet the record still reaches the file.
  served_.Write("filelist.lst", List(1, Record(name.substr(0, 39), 4321, 29221.5, "")));
  driver_->ReadArchiveInfo();
  EXPECT_EQ(file->FileSize, 4321);
  EXPECT_EQ(file->FileDate, 29221.5);
}

TEST_F(RemoteFileListTest, AnEmptyListAppliesNothingAndABrokenOneIsRefusedWhole) {
  struct Case {
    std::string list;
    bool readable;
  } cases[] = {
      {List(0, ""), true},
      {List(2, Record("Alpha", 5, 0, "")), false},   // fewer records than its count: none applies
      {std::string("\x01\x00", 2), false},          // shorter than its count
      {List(-1, Record("Alpha", 5, 0, "")), false},  // a negative count
  };
  for (const Case& c : cases) {
    served_.Write("filelist.lst", c.list);
    // Clearing the flag makes each case download again.
    driver_->ArchiveInfoRead = false;
    if (c.readable) {
      driver_->ReadArchiveInfo();
    } else {
      try {
        driver_->ReadArchiveInfo();
        ADD_FAILURE() << c.list.size();
      } catch (const IEInstall& e) {
        // Only the start of the message is checked; the rest is the path of the temporary copy.
        EXPECT_EQ(e.Message().rfind("Cannot read the remote list of files: C:\\", 0), 0u) << e.Message();
      }
    }
    // Even the readable empty list leaves Alpha at size 1.
    EXPECT_EQ(File("Alpha")->FileSize, 1) << c.list.size();
    EXPECT_TRUE(NoListLeft());
  }
}

TEST_F(RemoteFileListTest, ACancelledDownloadEndsTheRunAsTheUserAsked) {
  std::string records;
  // 300 records of 80 bytes plus the count make a list of 24004 bytes.
  for (int i = 0; i < 300; ++i) records += Record("File" + std::to_string(i), i, 0, "");
  served_.Write("filelist.lst", List(300, records));
  // The handler sets the abort flag when data arrives; the driver reports this as a user abort and
  // still removes its temporary copy.
  driver_->NetLocation()->OnDataReceived = [](vcl::TObject*, const AnsiString&, int, int, int, const void*) {
    archive::NetDownloadAborted = true;
  };
  EXPECT_THROW(driver_->ReadArchiveInfo(), support::EAIUserAbort);
  EXPECT_TRUE(NoListLeft());
}

// While installing, a list that no digest list covers raises IEDigestList before any record is
// applied.
TEST_F(RemoteFileListTest, DuringTheRunAListWithoutItsDigestIsRefused) {
  served_.Write("filelist.lst", List(1, Record("Alpha", 5, 0, "")));
  driver_->Installing = true;  // the program's folder holds no digest list
  EXPECT_THROW(driver_->ReadArchiveInfo(), IEDigestList);
  EXPECT_EQ(File("Alpha")->FileSize, 1);
  EXPECT_TRUE(NoListLeft());
}

}  // namespace
