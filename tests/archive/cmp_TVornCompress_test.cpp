/*
 * Exercises the compressing side of TVornCompress through the ArchiveTest fixture, which supplies
 * a simulated machine with Put, Get, Compress and MessageOf. Each test compresses source files
 * into an archive and then reads the raw bytes back. The archive is a 5-byte prefix (an int32
 * entry count and a layout byte) followed by, per entry, a 176-byte record and a zlib stream, and
 * each record's link field points to the next record. The tests cover the byte layout, appending,
 * when the cached directory is reused or read again, progress totals and events, id lookup, the
 * failure policy, and the size and name limits.
 */
#include "archive/cmp_TVornCompress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>

#include "tests/archive/archive_fixture.h"
#include "win/files.h"
#include "win/handles.h"

namespace archive_tests {
namespace {

using archive::TlzhFileStats;
using archive::TVornCompress;

// Reads a little-endian int32 starting at byte `at`, so the bytes 03 00 00 00 give 3; the caller
// must keep at + 4 within s.
int32_t Int32At(const std::string& s, size_t at) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t{static_cast<uint8_t>(s[at + i])} << (8 * i);
  return static_cast<int32_t>(u);
}

// TDateTime counts days, so kDate + k is the same time k days later; SetUp dates the three sources
// kDate, kDate + 1 and kDate + 2.
const rtl::TDateTime kDate = rtl::EncodeDate(2001, 2, 3) + rtl::EncodeTime(4, 5, 6, 0);
const char* const kArchive = "C:\\out\\files.1";

class Compression : public ArchiveTest {
protected:
  void SetUp() override {
    Put("C:\\src\\one.txt", std::string(3000, 'a'), kDate);
    Put("C:\\src\\two.bin", RandomBytes(100000, 2), kDate + 1);
    Put("C:\\src\\empty.txt", "", kDate + 2);
  }
  // The first name carries a ";x;y" suffix, and the layout test expects only the part before the
  // first ';' to be stored as the entry's name.
  const std::vector<std::string> files_{"C:\\src\\one.txt;x;y", "C:\\src\\two.bin", "C:\\src\\empty.txt"};
};

TEST_F(Compression, WritesLayoutAByteForByte) {
  // A fresh archive (false) whose records should all carry the id 42 in their field at offset 148.
  Compress(kArchive, files_, false, 42);
  const std::string a = Get(kArchive);
  EXPECT_EQ(3, Int32At(a, 0));
  EXPECT_EQ(0, a[4]);
  // Records start right after the 5-byte prefix.
  size_t at = 5;
  const std::string contents[] = {std::string(3000, 'a'), RandomBytes(100000, 2), ""};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const std::string rec = a.substr(at, 176);
    // Each record's data starts right after its own 176 bytes, EndPos is the data's last byte
    // (inclusive), and the link at 128 is EndPos + 1.
    const int32_t dataStart = Int32At(rec, 136), endPos = Int32At(rec, 20), next = Int32At(rec, 128);
    EXPECT_EQ(k + 1, Int32At(rec, 0));
    double date;
    std::memcpy(&date, rec.data() + 8, 8);
    EXPECT_DOUBLE_EQ(kDate + k, date);
    EXPECT_EQ(static_cast<int32_t>(at + 176), dataStart);
    EXPECT_EQ(next - 1, endPos);
    EXPECT_EQ(next, Int32At(rec, 140));  // CompressedSize: the archive's size after this entry
    EXPECT_EQ(static_cast<int32_t>(contents[k].size()), Int32At(rec, 132));
    EXPECT_EQ(42, Int32At(rec, 148));
    EXPECT_EQ(0, rec[16]);
    EXPECT_EQ(0, rec[144]);
    // Byte 24 holds the name's length and the name follows from byte 25; for names without ';',
    // find gives npos and substr keeps the whole name.
    EXPECT_EQ(files_[k].substr(0, files_[k].find(';')), rec.substr(25, static_cast<uint8_t>(rec[24])));
    // The data is one zlib stream of the whole file.
    std::vector<Bytef> out(contents[k].size() + 1);
    // The buffer is one byte longer than the expected content, so the empty file still gets a
    // non-empty buffer, and a stream that inflates to more than expected shows as a length
    // mismatch or a buffer error.
    uLongf len = static_cast<uLongf>(out.size());
    ASSERT_EQ(Z_OK, uncompress(out.data(), &len, reinterpret_cast<const Bytef*>(a.data() + dataStart),
                               static_cast<uLong>(endPos - dataStart + 1)));
    EXPECT_EQ(contents[k], std::string(reinterpret_cast<char*>(out.data()), len));
    // The walk follows the stored link rather than adding sizes, so a wrong link shows in the next
    // record's checks.
    at = static_cast<size_t>(next);
  }
  EXPECT_EQ(a.size(), at);  // the last link points just past the end
}

TEST_F(Compression, AnArchiveOfOneEmptyFile) {
  Compress(kArchive, {"C:\\src\\empty.txt"});
  const std::string a = Get(kArchive);
  // The expected length is that of zlib's level-9 stream of no input, which the entry's data is
  // expected to match.
  uLongf len = compressBound(0);
  std::vector<Bytef> z(len);
  compress2(z.data(), &len, nullptr, 0, 9);
  // The archive should be the 5-byte prefix, one 176-byte record and that stream, with no padding.
  EXPECT_EQ(5 + 176 + len, a.size());
  EXPECT_EQ(0, Int32At(a, 5 + 132));
  // 181 = 5 + 176: the data follows the only record.
  EXPECT_EQ(181, Int32At(a, 5 + 136));
  EXPECT_EQ(static_cast<int32_t>(a.size() - 1), Int32At(a, 5 + 20));
  EXPECT_EQ(static_cast<int32_t>(a.size()), Int32At(a, 5 + 128));
}

TEST_F(Compression, AddingAppendsAndNumbersFromOneAgain) {
  Compress(kArchive, files_, false, 1);
  const size_t oldSize = Get(kArchive).size();
  Compress(kArchive, {"C:\\src\\one.txt"}, true, 2);
  const std::string a = Get(kArchive);
  EXPECT_EQ(4, Int32At(a, 0));
  // The appended record numbers from 1 again, even though the archive's count is now 3 + 1 = 4.
  EXPECT_EQ(1, Int32At(a, oldSize));       // EntryNumber of the new record
  EXPECT_EQ(2, Int32At(a, oldSize + 148));  // its id
  EXPECT_EQ(4, vc_->FileCount());

  // Adding to a file that is not there makes a new archive.
  Compress("C:\\out\\new\\other.1", {"C:\\src\\one.txt"}, true);
  // With add set and no file at the path, a one-entry archive is made, along with its missing
  // folder.
  EXPECT_EQ(1, Int32At(Get("C:\\out\\new\\other.1"), 0));
}

// A build adds one file at a time: the directory the component wrote last is kept, not
// read again, while the archive on disk is the one it wrote (same size and time).
TEST_F(Compression, AddingKeepsTheDirectoryItWroteUnlessTheArchiveChanged) {
  // The zeroed link below would break a fresh read of the directory, so the following add
  // succeeding shows that the directory held in memory is reused.
  Compress(kArchive, {"C:\\src\\one.txt"}, false, 1);
  {  // the first record's link damaged behind the component's back, the file's time kept
    win::HANDLE file = win::CreateFile(kArchive, win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr,
                                       win::OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, win::INVALID_HANDLE_VALUE);
    win::FILETIME written{};
    ASSERT_TRUE(win::GetFileTime(file, nullptr, nullptr, &written));
    // PrefixSize + 128 is the link field of the first record.
    win::SetFilePointer(file, archive::PrefixSize + 128, nullptr, win::FILE_BEGIN);
    const uint8_t backwards[4] = {};
    win::DWORD done = 0;
    ASSERT_TRUE(win::WriteFile(file, backwards, 4, &done, nullptr));
    // Restoring the last-write time keeps the file's size and time as the component left them,
    // which is what it compares to decide whether to reuse the directory.
    ASSERT_TRUE(win::SetFileTime(file, nullptr, nullptr, &written));
    win::CloseHandle(file);
  }
  Compress(kArchive, {"C:\\src\\two.bin"}, true, 2);
  EXPECT_FALSE(vc_->Abort);
  EXPECT_EQ(2, Int32At(Get(kArchive), 0));

  // Another component's add in between is seen: the directory is read again.
  const char* const other = "C:\\out\\other.1";
  Compress(other, {"C:\\src\\one.txt"}, false, 1);
  // A second component appends to the other archive, so the size or time no longer matches what
  // vc_ wrote; vc_ must read the directory again to see all three ids.
  Owned<TVornCompress> second(TVornCompress::Create(nullptr));
  second->SetCompressedFile(other);
  Owned<vcl::TStringList> list(vcl::TStringList::Create());
  list->Add("C:\\src\\two.bin");
  second->SetFilesToProcess(list.get());
  second->CompressFiles(true, 2);
  Compress(other, {"C:\\src\\empty.txt"}, true, 3);
  EXPECT_EQ(3, vc_->FileCount());
  // Entries are indexed in file order: ids 1, 2 and 3 at indexes 0, 1 and 2.
  for (int id : {1, 2, 3}) EXPECT_EQ(id - 1, vc_->IndexOfID(id)) << id;
}

// Each add's progress totals cover the entries written before it and its own; a
// failed add leaves them as they were.
TEST_F(Compression, TotalsOfAddsOneAtATimeCoverEveryEntry) {
  std::vector<int64_t> totalSizes;
  bool fail = false;
  vc_->OnBeforeAdding = [&](TVornCompress*, const TlzhFileStats&) {
    // Throwing from OnBeforeAdding makes that add fail before its entry counts toward the totals.
    if (fail) throw rtl::Exception("refused");
  };
  vc_->OnStatus = [&](TVornCompress*, const TlzhFileStats& s) {
    if (s.FileFinished) totalSizes.push_back(s.TotalSize);
  };
  Compress(kArchive, {"C:\\src\\one.txt"}, false, 1);
  fail = true;
  EXPECT_THROW(Compress(kArchive, {"C:\\src\\two.bin"}, true, 2), rtl::Exception);
  fail = false;
  Compress(kArchive, {"C:\\src\\two.bin"}, true, 2);
  Compress(kArchive, {"C:\\src\\empty.txt"}, true, 3);
  // 3000 after the first add; the failed add reports nothing; 3000 + 100000 after two.bin; and
  // still 103000 after the empty file adds 0.
  EXPECT_EQ((std::vector<int64_t>{3000, 103000, 103000}), totalSizes);
  TlzhFileStats stats;
  vc_->GetFileStats(2, stats);
  EXPECT_EQ(103000, stats.TotalSize);
  // TotalCompressed is the sum of the data streams: the archive size less the prefix and the three
  // records.
  EXPECT_EQ(static_cast<int64_t>(Get(kArchive).size()) - 5 - 3 * 176, stats.TotalCompressed);
}

TEST_F(Compression, IdLookup) {
  Compress(kArchive, {"C:\\src\\one.txt"}, false, 12);
  Compress(kArchive, {"C:\\src\\two.bin"}, true, 700);
  Compress(kArchive, {"C:\\src\\empty.txt"}, true, 12);
  // Id 12 appears at indexes 0 and 2, and the lookup returns the later one.
  EXPECT_EQ(2, vc_->IndexOfID(12));  // the later entry wins
  EXPECT_EQ(1, vc_->IndexOfID(700));
  for (int id : {13, 2000, -5}) EXPECT_EQ(-1, vc_->IndexOfID(id)) << id;
  // A rewritten archive without id 700 no longer finds it.
  Compress(kArchive, {"C:\\src\\one.txt"}, false, 1);
  EXPECT_EQ(-1, vc_->IndexOfID(700));
  EXPECT_EQ(0, vc_->IndexOfID(1));
}

TEST_F(Compression, EventsInTheirOrder) {
  std::vector<std::string> events;
  auto note = [&](const char* what) {
    // `what` is captured by value because the returned handler outlives note's call, where `what`
    // is only a parameter.
    return [&events, what](TVornCompress*, const TlzhFileStats& s) {
      events.push_back(std::string(what) + " " + vcl::ExtractFileName(s.FileName) + " " +
                       std::to_string(s.FileBytesDone) + (s.FileFinished ? " done" : ""));
    };
  };
  vc_->OnBeforeAdding = note("before");
  vc_->OnStatus = note("status");
  vc_->OnAfterAdding = note("after");
  Put("C:\\src\\big.bin", RandomBytes(200000, 3));
  Compress(kArchive, {"C:\\src\\one.txt", "C:\\src\\big.bin", "C:\\src\\empty.txt"});
  // The big file reports once per 64 KiB of output before its final report.
  int partial = 0;
  // Random data barely compresses, so big.bin's output is a little over 200000 bytes; 3 × 65536 =
  // 196608 fits below that and 4 × 65536 does not, which gives 3 partial reports.
  std::erase_if(events, [&](const std::string& e) {
    const bool drop = e.starts_with("status big.bin") && !e.ends_with("done");
    partial += drop;
    return drop;
  });
  EXPECT_EQ(3, partial);
  // Each entry gets before, one final status and after, in the order given; the before report
  // shows 0 bytes done.
  const std::vector<std::string> expected{
      "before one.txt 0",   "status one.txt 3000 done",     "after one.txt 3000",
      "before big.bin 0",   "status big.bin 200000 done",   "after big.bin 200000",
      "before empty.txt 0", "status empty.txt 0 done",      "after empty.txt 0"};
  EXPECT_EQ(expected, events);
}

TEST_F(Compression, ProgressRecordOfTheLastReport) {
  std::vector<TlzhFileStats> finals;
  vc_->OnStatus = [&](TVornCompress*, const TlzhFileStats& s) {
    if (s.FileFinished) finals.push_back(s);
  };
  Compress(kArchive, {"C:\\src\\two.bin", "C:\\src\\one.txt", "C:\\src\\empty.txt"});
  ASSERT_EQ(3u, finals.size());
  const int64_t size = static_cast<int64_t>(Get(kArchive).size());
  // The stored CompressedSize is the archive's size; the ratio is the entry's own.
  EXPECT_EQ(size, finals[2].CompressedSize);
  // one.txt is 3000 equal bytes, so its own ratio stays small even though CompressedSize is the
  // archive's size.
  EXPECT_LT(finals[1].RatioPercent, 5);
  EXPECT_EQ(100, finals[1].FilePercentDone);
  // An empty file reports 0 percent, not 100.
  EXPECT_EQ(0, finals[2].FilePercentDone);  // 0 of 0
  EXPECT_EQ(103000, finals[2].TotalSize);
  EXPECT_EQ(103000, finals[2].TotalBytesDone);
  EXPECT_EQ(100, finals[2].TotalPercentDone);
  // The totals count an entry's data once it is complete: here the first two.
  const int emptyStream = 8;
  EXPECT_EQ(size - 5 - 3 * 176 - emptyStream, finals[2].TotalCompressed);

  TlzhFileStats stats;
  vc_->GetFileStats(1, stats);
  EXPECT_EQ("C:\\src\\one.txt", stats.FileName);
  EXPECT_LT(stats.RatioPercent, 5);
  // Indexes run 0 to 2, so 3 is out of range, and the message's wording is checked exactly.
  EXPECT_EQ("EVornCompress: Tried to access the 3th file. This file is not defined",
            MessageOf([&] { vc_->GetFileStats(3, stats); }));
}

TEST_F(Compression, FailurePolicy) {
  // Each case from the fixture makes the second status report throw in its own way and states
  // whether the error propagates, whether Abort stays set, and whether OnAborted fires.
  for (const FailureCase& c : FailureCases()) {
    SCOPED_TRACE(c.name);
    bool aborted = false;
    int calls = 0;
    vc_->OnAborted = [&](vcl::TObject*) { aborted = true; };
    vc_->OnStatus = [&](TVornCompress*, const TlzhFileStats&) {
      if (++calls == 2) c.raise();
    };
    const std::string error = MessageOf([&] { Compress(kArchive, files_); });
    EXPECT_EQ(c.propagates ? "Exception: boom" : "", error);
    EXPECT_EQ(c.abortAfter, vc_->Abort);
    EXPECT_EQ(c.abortedEvent, aborted);
    // In every case the list of files to process is emptied.
    EXPECT_EQ(0, vc_->FilesToProcess()->Count());
  }
}

TEST_F(Compression, AFailedAddLeavesTheOldArchiveAsItWas) {
  Compress(kArchive, {"C:\\src\\one.txt"}, false, 5);
  const std::string before = Get(kArchive);
  // The lookup loads the directory into memory first, so the checks after the failed add also
  // cover rolling back that cached directory.
  EXPECT_EQ(0, vc_->IndexOfID(5));  // the directory is loaded now
  int calls = 0;
  vc_->OnAfterAdding = [&](TVornCompress*, const TlzhFileStats&) {
    // Setting Abort during the second entry's after-event cancels the add; the whole append is
    // undone and the file stays byte-identical.
    if (++calls == 2) vc_->Abort = true;
  };
  // The cancel is seen at the third entry's first report.
  Compress(kArchive, files_, true, 7);
  EXPECT_TRUE(vc_->Abort);
  EXPECT_EQ(before, Get(kArchive));
  // The ids of the entries that were cut away are gone with them.
  EXPECT_EQ(-1, vc_->IndexOfID(7));
  EXPECT_EQ(1, vc_->FileCount());
}
TEST_F(Compression, AShortWriteOnAFullDiskRaisesDiskFull) {
  // The floppy drive of the default profile holds 1,457,664 bytes.
  Put("C:\\src\\big.bin", RandomBytes(1600000, 3), kDate);
  // 1,600,000 random bytes do not fit in 1,457,664, so the write comes up short and EvcDiskFull is
  // expected, with Abort left set.
  EXPECT_THROW(Compress("A:\\big.1", {"C:\\src\\big.bin"}, false, 1), support::EvcDiskFull);
  EXPECT_TRUE(vc_->Abort);
}


TEST_F(Compression, AMissingSourceFailsBeforeAnythingIsWritten) {
  Compress(kArchive, {"C:\\src\\one.txt"});
  const std::string before = Get(kArchive);
  EXPECT_EQ("EVornCompress: Cannot open the file C:\\src\\gone.txt",
            MessageOf([&] { Compress(kArchive, {"C:\\src\\one.txt", "C:\\src\\gone.txt"}, true); }));
  EXPECT_TRUE(vc_->Abort);
  EXPECT_EQ(before, Get(kArchive));
  EXPECT_EQ("EVornCompress: Cannot open the file C:\\src\\gone.txt",
            MessageOf([&] { Compress("C:\\out\\fresh.1", {"C:\\src\\gone.txt"}); }));
  // A fresh archive whose only source is missing leaves Get returning the empty string for its
  // path.
  EXPECT_EQ("", Get("C:\\out\\fresh.1"));
}

TEST_F(Compression, ALongSourcePathIsRefusedNotCut) {
  // "C:\" (3) + 90 'd' + "\" (1) + "abcdef" (6) = 100 characters.
  const std::string dir = "C:\\" + std::string(90, 'd') + "\\";
  const std::string shortName = dir + "abcdef";  // exactly the first 100 characters
  const std::string longName = shortName + std::string(20, 'h');
  Put(shortName, "a different file");
  Put(longName, "the file asked for");
  Compress(kArchive, {"C:\\src\\one.txt"});
  const std::string before = Get(kArchive);
  // Cutting longName to 100 characters would give shortName, an existing different file, so
  // refusing it is the only way to avoid archiving the wrong data.
  const std::string error = MessageOf([&] { Compress(kArchive, {longName}, true); });
  EXPECT_NE(std::string::npos, error.find("longer than the 100 characters")) << error;
  EXPECT_EQ(before, Get(kArchive));
  Compress(kArchive, {shortName}, true);  // exactly 100 is fine
  EXPECT_EQ(2, vc_->FileCount());
}

TEST_F(Compression, SizesOf2GiBAreRefused) {
  // Sparse host files: nothing of their size is written.
  Put("C:\\src\\huge.bin", "");
  // 1 << 31 bytes is one past INT32_MAX, more than a signed 32-bit size field holds.
  std::filesystem::resize_file(machine_.Host("C:\\src\\huge.bin"), uint64_t{1} << 31);
  EXPECT_NE(std::string::npos,
            MessageOf([&] { Compress(kArchive, {"C:\\src\\huge.bin"}); }).find("too large for an archive"));

  // An archive just short of the limit cannot take another incompressible entry.
  const int32_t size = INT32_MAX - 1000;
  std::string head(5 + 176, '\0');
  head[0] = 1;
  head[5 + 24] = 1;
  head[5 + 25] = 'x';
  auto put32 = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) head[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
  };
  put32(5 + 20, size - 1);
  put32(5 + 128, size);
  put32(5 + 136, 181);
  put32(5 + 140, size);
  Put("C:\\out\\near.1", head);
  std::filesystem::resize_file(machine_.Host("C:\\out\\near.1"), static_cast<uint64_t>(size));
  Put("C:\\src\\noise.bin", RandomBytes(5000, 9));
  EXPECT_NE(std::string::npos, MessageOf([&] { Compress("C:\\out\\near.1", {"C:\\src\\noise.bin"}, true); })
                                   .find("would grow to 2 GB or more"));
  // The refused add leaves the file at its old length.
  EXPECT_EQ(static_cast<uintmax_t>(size), std::filesystem::file_size(machine_.Host("C:\\out\\near.1")));
}

TEST_F(Compression, SpannedArchivesAreNotExtended) {
  std::string layoutB(5 + 176 + 10, '\0');
  layoutB[0] = 1;
  // Layout byte 1 marks the spanned layout, which the component refuses to append to, leaving the
  // file untouched.
  layoutB[4] = 1;
  layoutB[5 + 24] = 1;
  layoutB[5 + 25] = 'x';
  layoutB[5 + 128] = static_cast<char>(181);
  Put(kArchive, layoutB);
  EXPECT_NE(std::string::npos,
            MessageOf([&] { Compress(kArchive, {"C:\\src\\one.txt"}, true); }).find("cannot be extended"));
  EXPECT_EQ(layoutB, Get(kArchive));
}

TEST_F(Compression, AMissingArchiveCannotBeCounted) {
  vc_->SetCompressedFile("C:\\out\\none.1");
  EXPECT_EQ("EVornCompress: Cannot open the compressed file C:\\out\\none.1", MessageOf([&] { vc_->FileCount(); }));
  // A count of 0x7F7F7F7F followed by four bytes of junk cannot be read as headers.
  Put("C:\\out\\bad.1", std::string(5, '\x7F') + "junk");
  vc_->SetCompressedFile("C:\\out\\bad.1");
  EXPECT_EQ("EVornCompress: Could not read the file headers for the compressed file. The Archive file could "
            "possible be corrupt",
            MessageOf([&] { vc_->FileCount(); }));
}

TEST_F(Compression, SwitchingBetweenDisksOfOneSetKeepsTheDirectory) {
  Compress(kArchive, {"C:\\src\\one.txt"}, false, 3);
  EXPECT_EQ(0, vc_->IndexOfID(3));
  vcl::DeleteFile(kArchive);
  // The name differs from the first only in case and the numeric extension, which the component
  // treats as the same set, so the deleted file is never opened.
  vc_->SetCompressedFile("C:\\OUT\\FILES.3");  // the same set: nothing is read again
  EXPECT_EQ(0, vc_->IndexOfID(3));
  vc_->SetCompressedFile("C:\\out\\other.1");
  // A different set needs its own archive, which does not exist, so the lookup fails.
  EXPECT_NE("", MessageOf([&] { vc_->IndexOfID(3); }));
}

TEST_F(Compression, BlankLinesOfTheFileListAreDropped) {
  Owned<vcl::TStringList> list(vcl::TStringList::Create());
  for (const char* line : {"", "C:\\src\\one.txt", " \t", "C:\\src\\two.bin", "  "}) list->Add(line);
  vc_->SetFilesToProcess(list.get());
  // The list passed in is itself cleaned: empty and whitespace-only lines are removed from it, not
  // just from the component's copy.
  EXPECT_EQ(2, list->Count());
  EXPECT_EQ(2, vc_->FilesToProcess()->Count());
}

}  // namespace
}  // namespace archive_tests
