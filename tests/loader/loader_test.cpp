// The loader run whole: a setup.exe made of the installed loader, an archive holding
// a stand-in installation program, and the trailer, started as a user would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "archive/cmp_TVornCompress.h"
#include "loader/routines_Loader.h"
#include "rtl/exceptions.h"
#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "tests/common/wait_for.h"
#include "tests/loader/test_build_toolkit.h"
#include "tools/machine/machine_commands.h"
#include "tools/machine/toolkit.h"
#include "vcl/file_stream.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"

namespace {

using tests::HostText;

namespace fs = std::filesystem;

// Writes bytes to a machine path, creating any missing folders first. Creating the stream with
// fmCreate truncates an existing file, so the helpers below can rewrite setup.1 in place.
void Put(const std::string& path, const std::string& bytes) {
  vcl::ForceDirectories(vcl::ExtractFileDir(path));
  vcl::TFileStream* f = vcl::TFileStream::Create(path, vcl::fmCreate);
  f->WriteString(bytes);
  f->Free();
}

// Passing FALSE as the third CopyFile argument lets the copy overwrite a file already at the
// target path.
bool Copy(const std::string& from, const std::string& to) { return win::CopyFile(from.c_str(), to.c_str(), win::FALSE); }

// Appends value in little-endian order. For example, 0x00000438 (1080) appends the bytes 38 04 00
// 00. Negative values go through uint32_t, so -1 appends four 0xFF bytes.
void Append(std::string& bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

class LoaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    tests::InstallToolkitWithTestBuildLoader();
    report_ = machine_.Root() + "/report.txt";
    // The stand-in installation program reports how it was started.
    Put("C:\\Src\\install.exe", "#!/bin/sh\nprintf '%s\\n%s\\n' \"$TAMBERLY_COMMAND_LINE\" \"$TAMBERLY_CURRENT_DIRECTORY\" > '" +
                                    report_ + ".part'\nmv '" + report_ + ".part' '" + report_ + "'\n");
    Put("C:\\Src\\presetup.dll", "presetup");
    // install.exe goes first because the loader starts the first entry, as the tests below expect.
    Compress({"C:\\Src\\install.exe", "C:\\Src\\presetup.dll"});
  }

  // C:\Src\setup.1 made anew of the files, in order.
  void Compress(const std::vector<std::string>& paths) {
    // The old setup.1 is deleted before compressing, so the archive holds only the listed paths,
    // in list order.
    archive::TVornCompress* vc = archive::TVornCompress::Create(nullptr);
    vcl::TStringList* files = vcl::TStringList::Create();
    for (const std::string& path : paths) files->Add(path);
    vcl::DeleteFile("C:\\Src\\setup.1");
    vc->SetCompressedFile("C:\\Src\\setup.1");
    vc->SetFilesToProcess(files);
    vc->CompressFiles(false, 0);
    files->Free();
    vc->Free();
  }

  // The bytes of setup.1 with every from replaced by to, of the same length.
  void PatchSetup1(const std::string& from, const std::string& to) {
    // Equal lengths keep every later byte at its offset, so the offsets stored in the archive stay
    // right after the patch.
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = HostText(machine_.Host("C:\\Src\\setup.1"));
    // Each search restarts from the beginning of the bytes, so every occurrence is replaced.
    for (size_t at; (at = bytes.find(from)) != std::string::npos;) bytes.replace(at, from.size(), to);
    Put("C:\\Src\\setup.1", bytes);
  }

  // GetTempPath returns 0 on failure. Callers append names such as TLD0001 directly, relying on
  // the trailing backslash the Windows call gives.
  std::string TempPath() {
    char temp[win::MAX_PATH];
    EXPECT_GT(win::GetTempPath(sizeof temp, temp), 0u);
    return temp;
  }

  // The loaders' folders in the temporary folder.
  std::vector<std::string> LoaderFolders() {
    // rfind(prefix, 0) == 0 is a prefix test, so only entries whose names start with TLD are
    // collected.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(machine_.Host(TempPath())))
      if (entry.path().filename().string().rfind("TLD", 0) == 0) found.push_back(entry.path().filename().string());
    return found;
  }

  // setup.exe: the loader, then setup.1 and the trailer the build writes.
  void BuildSetupExe(const std::string& path) {
    // The trailer is 56 bytes. Byte 0 is 0x0E, the length of SELFEXTRACTING; bytes 1 to 14 hold
    // that text and byte 15 is zero. The start of setup.1 is at 16 and its inclusive end at 20;
    // the rest stays zero, so no files.1 is placed. For a 1000-byte loader and a 300-byte setup.1,
    // start is 1000 and end is 1299.
    ASSERT_TRUE(vcl::ForceDirectories(vcl::ExtractFileDir(path)));
    std::string bytes = HostText(machine_.Host(tests::ToolkitLoaderPath()));
    const int32_t start = static_cast<int32_t>(bytes.size());
    bytes += HostText(machine_.Host("C:\\Src\\setup.1"));
    std::string trailer(1, '\x0E');
    trailer += "SELFEXTRACTING";
    trailer += '\0';
    Append(trailer, start);
    // bytes already holds the loader plus setup.1 here, so size minus one is the last byte of
    // setup.1.
    Append(trailer, static_cast<int32_t>(bytes.size()) - 1);
    trailer.append(56 - trailer.size(), '\0');
    Put(path, bytes + trailer);
  }

  // Runs a program of the machine as `machine run` does; its exit status.
  int Run(const std::vector<std::string>& words) {
    std::vector<std::string> args{"run"};
    args.insert(args.end(), words.begin(), words.end());
    std::ostringstream out, err;
    // The exit status is returned for the test to check, while anything written to err fails the
    // test at once.
    int status = machine_tool::RunMachineCommand(args, out, err);
    EXPECT_EQ(err.str(), "");
    return status;
  }

  // The started program's command line and current directory, once it has written them.
  std::vector<std::string> Report() {
    // The lines are read whether or not the report appeared within 20 seconds. Tests check for
    // exactly two lines: the command line, then the current directory.
    tests::WaitFor([&] { return fs::exists(report_); }, std::chrono::seconds(20));
    std::vector<std::string> lines;
    std::istringstream in(HostText(report_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  tests::TempMachine machine_;
  std::string report_;
};

TEST_F(LoaderTest, UnpacksIntoAMarkedFolderAndStartsTheProgramWithTheSetupFile) {
  BuildSetupExe("C:\\My Dist\\setup.exe");
  ASSERT_EQ(Run({"C:\\My Dist\\setup.exe"}), 0);
  std::vector<std::string> report = Report();
  ASSERT_EQ(report.size(), 2u);
  const std::string dir = report[1];
  char temp[win::MAX_PATH];
  ASSERT_GT(win::GetTempPath(sizeof temp, temp), 0u);
  // The program runs inside a new TLD folder directly under the temporary folder.
  EXPECT_EQ(dir.rfind(std::string(temp) + "TLD", 0), 0u) << dir;
  // The arguments give the folder holding setup.exe (-s), the setup file's name (-e) and -c.
  EXPECT_EQ(report[0], "\"" + dir + "\\install.exe\" \"-sC:\\My Dist\" \"-esetup.exe\" -c");
  EXPECT_TRUE(vcl::FileExists(dir + "\\" + loader::kLoaderMarkerFile));
  EXPECT_EQ(HostText(machine_.Host(dir + "\\presetup.dll")), "presetup");
}

// The folders that killed runs left go when the loader next runs; one that a pending
// restart, an install record or a program still using it needs stays, and so does
// one the loader did not mark.
TEST_F(LoaderTest, TheNextRunRemovesTheFoldersKilledRunsLeftAndNoOtherOne) {
  // Four folders carry the marker file, one per reason a folder may be left or kept. The unmarked
  // folder carries no marker and must stay.
  const std::string temp = TempPath();
  auto leftFolder = [&](const std::string& name) {
    Put(temp + name + "\\" + loader::kLoaderMarkerFile, "");
    Put(temp + name + "\\install.exe", "a killed run's copy");
    return temp + name;
  };
  const std::string killed = leftFolder("TLD0001"), pending = leftFolder("TLD0002"),
                    recorded = leftFolder("TLD0003"), used = leftFolder("TLD0004");
  const std::string unmarked = temp + "TLD0005";
  Put(unmarked + "\\keep.txt", "not the loader's");
  ASSERT_TRUE(support::AddRunOnce("TamberlyUnfinished", "\"" + pending + "\\install.exe\" -r", true));
  // The record holds the short form of the folder's path, so the loader must recognise the folder
  // under that name too.
  support::RegWriteString(support::hkLocalMachine, std::string(engine::kInstallRecordsKey) + "\\Install0", "Path",
                          support::ShortPathOf(recorded) + "\\INSTALL.EXE");
  // The read handle with fmShareDenyWrite stays open through the run and is closed only after the
  // report appears.
  const win::HANDLE held = vcl::FileOpen(used + "\\install.exe", vcl::fmOpenRead | vcl::fmShareDenyWrite);
  ASSERT_NE(held, win::INVALID_HANDLE_VALUE);
  BuildSetupExe("C:\\Dist\\setup.exe");
  ASSERT_EQ(Run({"C:\\Dist\\setup.exe"}), 0);
  ASSERT_EQ(Report().size(), 2u);
  vcl::FileClose(held);
  EXPECT_FALSE(vcl::DirectoryExists(killed));
  for (const std::string& dir : {pending, recorded, used})
    for (const std::string& name : {std::string("install.exe"), std::string(loader::kLoaderMarkerFile)})
      EXPECT_TRUE(vcl::FileExists(dir + "\\" + name)) << dir << " keeps " << name;
  EXPECT_TRUE(vcl::FileExists(unmarked + "\\keep.txt"));
}

TEST_F(LoaderTest, ToDiskAsksForTheFloppyTransfer) {
  BuildSetupExe("C:\\Dist\\setup.exe");
  // The lower-case *todisk is accepted as well, and it adds -f to the program's arguments.
  ASSERT_EQ(Run({"C:\\Dist\\setup.exe", "*todisk"}), 0);
  std::vector<std::string> report = Report();
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0], "\"" + report[1] + "\\install.exe\" \"-sC:\\Dist\" \"-esetup.exe\" -c -f");
}

TEST_F(LoaderTest, TheLoaderAloneTakesTheSetupArchiveBesideIt) {
  // A floppy set: the loader part of setup.exe, with setup.1 beside it.
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Floppy"));
  // The bare loader has no trailer, so it falls back to the setup.1 beside it, and no -e argument
  // is passed.
  ASSERT_TRUE(Copy(tests::ToolkitLoaderPath(), "C:\\Floppy\\setup.exe"));
  ASSERT_TRUE(Copy("C:\\Src\\setup.1", "C:\\Floppy\\setup.1"));
  ASSERT_EQ(Run({"C:\\Floppy\\setup.exe"}), 0);
  std::vector<std::string> report = Report();
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0], "\"" + report[1] + "\\install.exe\" \"-sC:\\Floppy\" -c");
}

TEST_F(LoaderTest, NoInstallationAnywhereIsReportedAndNothingStarts) {
  ASSERT_TRUE(vcl::ForceDirectories("C:\\Empty"));
  ASSERT_TRUE(Copy(tests::ToolkitLoaderPath(), "C:\\Empty\\setup.exe"));
  // With neither an archive inside nor a setup.1 beside it, the loader exits with status 1, logs
  // one message and starts nothing.
  EXPECT_EQ(Run({"C:\\Empty\\setup.exe"}), 1);
  EXPECT_EQ(HostText(machine_.Root() + "/messages.log"),
            "C:\\Empty\\setup.exe holds no installation and no setup.1 lies beside it\tOK\n");
  EXPECT_FALSE(fs::exists(report_));
}

TEST_F(LoaderTest, TheProgramStartedIsTheFileUnpackedWhateverItsStoredName) {
  // The first entry's stored name climbs out of the loader's folder to another program.
  std::string climb;
  for (char c : TempPath()) climb += c == '\\' ? "../" : "";
  const std::string hostile = climb + "Other/Other.exe";
  Put("C:\\Other\\Other.exe", "#!/bin/sh\ntouch '" + report_ + ".other'\n");
  // The length is chosen so the source path has hostile's length: 7 characters for C:\Src\, plus
  // hostile.size()-11 letters, plus 4 for .exe. That lets PatchSetup1 swap the two names.
  const std::string source = "C:\\Src\\" + std::string(hostile.size() - 11, 'a') + ".exe";
  ASSERT_TRUE(Copy("C:\\Src\\install.exe", source));
  Compress({source, "C:\\Src\\presetup.dll"});
  PatchSetup1(source, hostile);
  BuildSetupExe("C:\\Dist\\setup.exe");
  ASSERT_EQ(Run({"C:\\Dist\\setup.exe"}), 0);
  std::vector<std::string> report = Report();
  ASSERT_EQ(report.size(), 2u) << "the program unpacked was not started";
  // Only the base name of the stored name is used, and the C:\Other program never runs, so no
  // .other file appears.
  EXPECT_EQ(report[0], "\"" + report[1] + "\\Other.exe\" \"-sC:\\Dist\" \"-esetup.exe\" -c");
  EXPECT_FALSE(fs::exists(report_ + ".other"));
}

TEST_F(LoaderTest, AnArchiveThatCannotBeUnpackedIsReportedAndLeavesNoFolder) {
  Put("C:\\Sr2\\install.exe", "another program of the same name");
  Put("C:\\Src\\big.dat", tests::PatternBytes(20000));
  struct Case {
    const char* message;
    std::function<void()> make;  // setup.1
  } cases[] = {
      {"is not a valid target name",
       [&] {
         Compress({"C:\\Src\\install.exe", "C:\\Src\\presetup.dll"});
         // C:\Src\presetup.dll and C:\Src\xxxxxxxxx\.. are both 19 characters long, so the stored
         // name ends in .. after the patch.
         PatchSetup1("C:\\Src\\presetup.dll", "C:\\Src\\" + std::string(9, 'x') + "\\..");
       }},
      {"holds two entries named install.exe", [&] { Compress({"C:\\Src\\install.exe", "C:\\Sr2\\install.exe"}); }},
      {"",  // damaged data
       [&] {
         // The end of setup.1 is the last entry's compressed data.
         Compress({"C:\\Src\\install.exe", "C:\\Src\\big.dat"});
         std::string bytes = HostText(machine_.Host("C:\\Src\\setup.1"));
         // Inverting each byte with ~ changes all of these 100 bytes, which the comment above
         // places in big.dat's compressed data.
         for (size_t at = bytes.size() - 600; at < bytes.size() - 500; ++at) bytes[at] = static_cast<char>(~bytes[at]);
         Put("C:\\Src\\setup.1", bytes);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    c.make();
    BuildSetupExe("C:\\Dist\\setup.exe");
    fs::remove(machine_.Root() + "/messages.log");
    EXPECT_EQ(Run({"C:\\Dist\\setup.exe"}), 1);
    const std::string messages = HostText(machine_.Root() + "/messages.log");
    // An empty expected message matches anywhere, so this line is the only check that the
    // damaged-data case logged something.
    EXPECT_NE(messages, "");
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    EXPECT_EQ(LoaderFolders(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(report_));
  }
}

// A trailer placing setup.1 at start..end (inclusive).
std::string Trailer(int32_t start, int32_t end) {
  // Same 56-byte layout as BuildSetupExe; the zero fill also supplies byte 15. Start and end are
  // stored little-endian at offsets 16 and 20.
  std::string t(1, '\x0E');
  t += "SELFEXTRACTING";
  t.append(56 - t.size(), '\0');
  for (int i = 0; i < 4; ++i) {
    t[16 + i] = static_cast<char>(static_cast<uint32_t>(start) >> (8 * i));
    t[20 + i] = static_cast<char>(static_cast<uint32_t>(end) >> (8 * i));
  }
  return t;
}

// With the 8-byte loader the trailer begins at offset 8. ReadTrailer returns false when no trailer
// is found and true when one is placed, and it throws when a trailer places setup.1 outside the
// range from 1 up to the trailer's start. Trailer(4, 8) is refused because byte 8 is the trailer's
// own first byte.
TEST(LoaderTrailer, OnlyASignedTrailerPlacingSetup1AheadOfItCounts) {
  tests::TempMachine machine;
  enum Outcome { kNoTrailer, kPlaced, kRefused };
  const std::string loader = "12345678";  // the trailer starts at 8
  const std::string good = Trailer(4, 7);
  struct Case {
    std::string bytes;
    Outcome outcome;
  } cases[] = {
      {loader + good, kPlaced},
      {good.substr(1), kNoTrailer},                                     // shorter than a trailer
      {loader + std::string(1, '\x0D') + good.substr(1), kNoTrailer},   // wrong length byte
      {loader + good.substr(0, 5) + "x" + good.substr(6), kNoTrailer},  // wrong signature
      {loader + Trailer(1, 1), kPlaced},
      {loader + Trailer(0, 3), kRefused},          // no loader before it
      {loader + Trailer(-4, 3), kRefused},
      {loader + Trailer(5, 4), kRefused},          // ends before it starts
      {loader + Trailer(4, 8), kRefused},          // runs into the trailer
      {loader + Trailer(4, INT32_MAX), kRefused},  // past the end of the file
  };
  for (const Case& c : cases) {
    Put("C:\\t.exe", c.bytes);
    loader::TExtractionInfo info;
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    if (c.outcome == kRefused) {
      try {
        loader::ReadTrailer("C:\\t.exe", info);
        ADD_FAILURE();
      } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "The setup file C:\\t.exe holds no installation program");
      }
      continue;
    }
    EXPECT_EQ(loader::ReadTrailer("C:\\t.exe", info), c.outcome == kPlaced);
    // The placed offsets are checked only for the unaltered trailer, whose setup.1 spans bytes 4
    // to 7.
    if (c.bytes == loader + good) {
      EXPECT_EQ(info.Setup1Start, 4);
      EXPECT_EQ(info.Setup1End, 7);
    }
  }
}

}  // namespace
