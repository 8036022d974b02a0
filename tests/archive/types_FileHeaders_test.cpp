/*
 * Tests the 176-byte header record and the list of headers that heads an archive. Helpers build
 * records and prefixes byte by byte at fixed offsets, so reading is checked apart from writing. A
 * record keeps its reserved and unused bytes when written back, but a reread takes only the new
 * record's bytes. The list reads and writes two layouts behind a 5-byte prefix of count and layout
 * byte: in A each record sits in front of its entry's data, in B all records come first. Further
 * tests cover rejected directories, name lookup, bad indexes, Percent, and running totals that
 * track new, stored, changed and cut headers.
 */
#include "archive/types_FileHeaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/exceptions_Tamberly.h"

namespace {

using archive::TFileHeader;
using archive::TFileHeaders;

// Stores v at `at` in little-endian order, low byte first.
void Put32(std::string& s, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

// A header record built byte by byte at the documented offsets.
std::string RecordBytes(const std::string& name, int32_t next, int32_t dataStart, int32_t endPos,
                        int32_t id = 0) {
  // The name is a length byte at 24 followed by up to 100 characters, so byte 124 is its last
  // slot. The version is a length byte at 152 followed by up to 20 characters.
  std::string r(176, '\0');
  Put32(r, 0, 3);                 // EntryNumber
  r[4] = 'R';                     // reserved
  const double date = 36526.5;    // 1 January 2000, noon
  uint64_t bits;
  std::memcpy(&bits, &date, 8);
  for (int i = 0; i < 8; ++i) r[8 + i] = static_cast<char>(bits >> (8 * i));
  r[16] = 2;                      // EndDisk
  Put32(r, 20, endPos);
  r[24] = static_cast<char>(name.size());
  r.replace(25, name.size(), name);
  r[24 + 1 + 99] = 'U';           // an unused character byte
  Put32(r, 128, next);
  Put32(r, 132, 1234);            // FileSize
  Put32(r, 136, dataStart);
  Put32(r, 140, 999);             // CompressedSize
  r[144] = 1;                     // StartDisk
  Put32(r, 148, id);
  r[152] = 7;
  r.replace(153, 7, "1.2.3.4");
  r[175] = 'Z';                   // reserved
  return r;
}

// Layout byte 0 means layout A; a later test shows that any other value is read as layout B.
std::string Prefix(int32_t count, uint8_t layout) {
  std::string p(5, '\0');
  Put32(p, 0, count);
  p[4] = static_cast<char>(layout);
  return p;
}

vcl::TMemoryStream* StreamOf(const std::string& bytes) {
  vcl::TMemoryStream* m = vcl::TMemoryStream::Create();
  m->WriteString(bytes);
  return m;
}

std::string Bytes(vcl::TMemoryStream& m) {
  return std::string(reinterpret_cast<const char*>(m.Memory()), static_cast<size_t>(m.Size()));
}

// Returns the message of an EVornCompress, or "" when nothing is thrown; any other exception
// passes on to the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const support::EVornCompress& e) {
    return e.Message();
  }
  return "";
}

const char* const kCorrupt =
    "Could not read the file headers for the compressed file. The Archive file could possible be corrupt";

TEST(FileHeader, FieldsSitAtTheirOffsetsAndUnknownBytesSurvive) {
  const std::string bytes = RecordBytes("C:\\src\\a.txt", 500, 181, 400, 12);
  vcl::TMemoryStream* in = StreamOf(bytes);
  in->SetPosition(0);
  TFileHeader* h = TFileHeader::Create();
  h->ReadHeader(*in);
  EXPECT_TRUE(h->LoadedFromArchive);
  EXPECT_EQ(3, h->EntryNumber);
  EXPECT_DOUBLE_EQ(36526.5, h->FileDate);
  EXPECT_EQ(2, h->EndDisk);
  EXPECT_EQ(400, h->EndPos);
  EXPECT_EQ("C:\\src\\a.txt", h->FileName);
  EXPECT_EQ(500, h->NextHeader);
  EXPECT_EQ(1234, h->FileSize);
  EXPECT_EQ(181, h->DataStart);
  EXPECT_EQ(999, h->CompressedSize);
  EXPECT_EQ(1, h->StartDisk);
  EXPECT_EQ(12, h->ID);
  EXPECT_EQ("1.2.3.4", h->FileVersion);
  // The data length counts both ends: 400 - 181 + 1 = 220.
  EXPECT_EQ(220, h->DataLength());

  vcl::TMemoryStream* out = vcl::TMemoryStream::Create();
  h->WriteHeader(*out);
  EXPECT_EQ(bytes, Bytes(*out));  // reserved and unused bytes carried unchanged

  // A new record is zero wherever no field is set; texts are cut to their capacity.
  TFileHeader* fresh = TFileHeader::Create();
  fresh->FileName = std::string(120, 'n');
  fresh->FileVersion = "12345.12345.12345.12345";
  out->Clear();
  fresh->WriteHeader(*out);
  const std::string written = Bytes(*out);
  ASSERT_EQ(176u, written.size());
  EXPECT_EQ(100, static_cast<uint8_t>(written[24]));
  EXPECT_EQ(20, static_cast<uint8_t>(written[152]));
  EXPECT_EQ("12345.12345.12345.12", written.substr(153, 20));
  // These are the reserved and padding bytes between fields, which a fresh header writes as zero.
  for (size_t i : {4u, 5u, 6u, 7u, 17u, 18u, 19u, 125u, 126u, 127u, 145u, 146u, 147u, 173u, 174u, 175u})
    EXPECT_EQ(0, written[i]) << i;
  vcl::Free(fresh);
  vcl::Free(out);
  vcl::Free(h);
  vcl::Free(in);
}

// A header read again takes the new record's bytes only: reserved bytes of the record
// before do not leak into a record that has none, nor the other way round.
TEST(FileHeader, RereadRecordWritesBackItsOwnBytes) {
  // stray has non-zero bytes at 4, 124 and 175; clean has them zeroed. All four orders are read,
  // so bytes cannot leak either way between records.
  const std::string stray = RecordBytes("C:\\src\\a.txt", 500, 181, 400, 12);
  std::string clean = stray;
  for (size_t i : {4u, 24u + 1 + 99, 175u}) clean[i] = '\0';
  const struct {
    std::string first, second;
  } cases[] = {{stray, clean}, {clean, stray}, {clean, clean}, {stray, stray}};
  for (const auto& c : cases) {
    vcl::TMemoryStream* in = StreamOf(c.first + c.second);
    in->SetPosition(0);
    TFileHeader* h = TFileHeader::Create();
    h->ReadHeader(*in);
    h->ReadHeader(*in);
    vcl::TMemoryStream* out = vcl::TMemoryStream::Create();
    h->WriteHeader(*out);
    EXPECT_EQ(c.second, Bytes(*out)) << (c.second == clean ? "clean" : "stray");
    // A changed field is written over the kept bytes.
    h->EntryNumber = 9;
    out->Clear();
    h->WriteHeader(*out);
    std::string changed = c.second;
    Put32(changed, 0, 9);
    EXPECT_EQ(changed, Bytes(*out));
    vcl::Free(out);
    vcl::Free(h);
    vcl::Free(in);
  }
}

TEST(FileHeader, ShortReadIsTheCorruptError) {
  // One byte short of a full record.
  vcl::TMemoryStream* in = StreamOf(std::string(175, 'x'));
  in->SetPosition(0);
  TFileHeader* h = TFileHeader::Create();
  EXPECT_EQ(kCorrupt, ErrorOf([&] { h->ReadHeader(*in); }));
  vcl::Free(h);
  vcl::Free(in);
}

// A layout A archive of two entries with the given data lengths, behind `lead` bytes.
std::string LayoutA(size_t lead, const std::vector<std::string>& names, int dataLength) {
  std::string a = Prefix(static_cast<int32_t>(names.size()), 0);
  for (const std::string& name : names) {
    const int32_t at = static_cast<int32_t>(a.size());
    a += RecordBytes(name, at + 176 + dataLength, at + 176, at + 175 + dataLength);
    a += std::string(static_cast<size_t>(dataLength), 'd');
  }
  return std::string(lead, 'L') + a;
}

TEST(FileHeaders, ReadsLayoutAAloneAndAtAnOffset) {
  for (size_t offset : {size_t{0}, size_t{40000}}) {
    SCOPED_TRACE(offset);
    vcl::TMemoryStream* in = StreamOf(LayoutA(offset, {"one", "two", "three"}, 50));
    TFileHeaders* list = TFileHeaders::Create();
    list->ReadHeaderList(*in, static_cast<int64_t>(offset));
    ASSERT_EQ(3, list->Count());
    EXPECT_FALSE(list->AllHeadersFirst);
    EXPECT_EQ("two", list->GetFileHeaders(1)->FileName);
    // Record 1 at 231 puts its data at 407.
    EXPECT_EQ(5 + 226 + 176, list->GetFileHeaders(1)->DataStart);  // relative to the archive start
    // The last link points just past the last entry's data, at 5 + 3 * 226 = 683.
    EXPECT_EQ(3 * 226 + 5, list->GetFileHeaders(2)->NextHeader);
    vcl::Free(list);
    vcl::Free(in);
  }
}

TEST(FileHeaders, WritesAndReadsLayoutB) {
  TFileHeaders* list = TFileHeaders::Create();
  for (const char* name : {"a", "b", "c"}) {
    TFileHeader* h = TFileHeader::Create();
    h->FileName = name;
    list->AddHeader(h);
  }
  list->AllHeadersFirst = true;
  vcl::TMemoryStream* out = vcl::TMemoryStream::Create();
  // The list is written from position 0 whatever the stream position, so this text is covered; it
  // ends after the third record at 5 + 3 * 176 = 533.
  out->WriteString("garbage that the prefix overwrites");
  list->WriteHeaderList(*out);
  EXPECT_EQ(533, out->Position());  // the first data byte follows the last record
  const std::string bytes = Bytes(*out);
  EXPECT_EQ(Prefix(3, 1), bytes.substr(0, 5));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ('a' + i, bytes[5 + 176 * i + 25]);  // record i at 5 + 176 i
    EXPECT_EQ(5 + 176 * (i + 1), list->GetFileHeaders(i)->NextHeader);
  }
  TFileHeaders* back = TFileHeaders::Create();
  back->ReadHeaderList(*out, 0);
  EXPECT_TRUE(back->AllHeadersFirst);
  ASSERT_EQ(3, back->Count());
  EXPECT_EQ("c", back->GetFileHeaders(2)->FileName);

  // Layout A writes the prefix only: its records go in front of each entry's data.
  list->AllHeadersFirst = false;
  out->Clear();
  list->WriteHeaderList(*out);
  // Written this way, the stream holds only the 5-byte prefix.
  EXPECT_EQ(Prefix(3, 0), Bytes(*out));
  vcl::Free(back);
  vcl::Free(out);
  vcl::Free(list);
}

TEST(FileHeaders, PrefixEdgeCases) {
  TFileHeaders* list = TFileHeaders::Create();
  vcl::TMemoryStream* empty = StreamOf(Prefix(0, 0));
  list->ReadHeaderList(*empty, 0);
  EXPECT_EQ(0, list->Count());
  vcl::TMemoryStream* negative = StreamOf(Prefix(-3, 7));
  // A negative count reads as no entries, and layout byte 7 still sets AllHeadersFirst.
  list->ReadHeaderList(*negative, 0);
  EXPECT_EQ(0, list->Count());
  EXPECT_TRUE(list->AllHeadersFirst);  // any value but 0 is layout B
  // Only 4 bytes follow offset 40000, too few for the 5-byte prefix.
  vcl::TMemoryStream* shortFile = StreamOf(std::string(40000, 'x') + "abcd");
  EXPECT_EQ("Could not read the file header count for the compressed file",
            ErrorOf([&] { list->ReadHeaderList(*shortFile, 40000); }));
  vcl::Free(shortFile);
  vcl::Free(negative);
  vcl::Free(empty);
  vcl::Free(list);
}

TEST(FileHeaders, HostileDirectoriesAreCorrupt) {
  const std::string good = LayoutA(0, {"one", "two"}, 10);
  std::vector<std::pair<const char*, std::string>> cases;
  std::string huge = good;
  // Each case changes one field of a valid two-entry archive. Every link below targets record 0's
  // link at 5 + 128: to itself, backwards, past the file, or to 100, inside its own record, which
  // ends at 181.
  Put32(huge, 0, 0x7FFFFFFF);  // more records than the file has room for
  cases.push_back({"huge count", huge});
  std::string self = good;
  Put32(self, 5 + 128, 5);  // a link back to its own record
  cases.push_back({"loop", self});
  std::string backwards = good;
  Put32(backwards, 5 + 128, -1000);
  cases.push_back({"backwards", backwards});
  std::string outside = good;
  Put32(outside, 5 + 128, 1 << 30);
  cases.push_back({"outside", outside});
  std::string overlap = good;
  Put32(overlap, 5 + 128, 100);  // inside its own record
  cases.push_back({"overlap", overlap});
  std::string blank = good;
  // Offset 5 + 176 + 10 + 24 is the second record's name length byte, since record 1 starts at
  // 191. This case fails in AddHeader, not as a corrupt directory.
  blank[5 + 176 + 10 + 24] = 0;  // second name empty
  cases.push_back({"blank name", blank});
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    vcl::TMemoryStream* in = StreamOf(bytes);
    TFileHeaders* list = TFileHeaders::Create();
    const std::string error = ErrorOf([&] { list->ReadHeaderList(*in, 0); });
    if (std::string(what) == "blank name")
      EXPECT_EQ("Tried to add an invalid file header", error);
    else
      EXPECT_EQ(kCorrupt, error);
    vcl::Free(list);
    vcl::Free(in);
  }
}

TEST(FileHeaders, LookupAndIndexErrors) {
  TFileHeaders* list = TFileHeaders::Create();
  for (const char* name : {"C:\\Src\\Readme.TXT", "C:\\src\\\xC4pfel.txt", "C:\\src\\readme.txt"}) {
    TFileHeader* h = TFileHeader::Create();
    h->FileName = name;
    list->AddHeader(h);
  }
  // Entries 0 and 2 both match once case is folded, and the lower index is returned; the text
  // after ';' does not stop the match.
  EXPECT_EQ(0, list->IndexOfName("c:\\SRC\\readme.txt;12;more"));  // the first match wins
  EXPECT_EQ(1, list->IndexOfName("C:\\src\\\xC4pfel.txt"));
  // 0xC4 and 0xE4 are not folded into each other, because only A to Z fold.
  EXPECT_EQ(-1, list->IndexOfName("C:\\src\\\xE4pfel.txt"));  // only A to Z fold
  EXPECT_EQ(-1, list->IndexOfName("C:\\src"));

  TFileHeader* blank = TFileHeader::Create();
  blank->FileName = " \t ";
  // A name of only blanks and tabs is refused, and the list keeps its three entries.
  EXPECT_EQ("Tried to add an invalid file header", ErrorOf([&] { list->AddHeader(blank); }));
  EXPECT_EQ(3, list->Count());
  EXPECT_EQ("3 is an invalid TFileHeader index in TFileHeaders.GetFileHeaders",
            ErrorOf([&] { list->GetFileHeaders(3); }));
  EXPECT_EQ("-1 is an invalid TFileHeader index in TFileHeaders.GetFileHeaders",
            ErrorOf([&] { list->GetFileHeaders(-1); }));
  vcl::Free(list);
}

TEST(Percent, RoundsHalfToEvenAndKeepsTheLowByte) {
  struct Case {
    int64_t a, b;
    int expected;
  } cases[] = {{1, 2, 50}, {1, 8, 12}, {3, 8, 38}, {0, 0, 0}, {5, 0, 0}, {10, 10, 100}, {600, 100, 88}};
  for (const Case& c : cases) EXPECT_EQ(c.expected, archive::Percent(c.a, c.b)) << c.a << "/" << c.b;
}

// The sums of the stored headers are kept; a new header counts as it stands at each
// call, before and after it is stored, and a cut or a stored header's change shows.
TEST(FileHeaders, TotalsFollowNewHeadersAndChangesOfStoredOnes) {
  vcl::TMemoryStream* in = StreamOf(LayoutA(0, {"one", "two"}, 50));
  TFileHeaders* list = TFileHeaders::Create();
  list->ReadHeaderList(*in, 0);
  using Totals = std::pair<int64_t, int64_t>;  // size, compressed
  const auto totals = [&] {
    archive::TlzhFileStats stats;
    list->InitTotals(stats);
    return Totals(stats.TotalSize, stats.TotalCompressed);
  };
  // Each stored entry adds FileSize 1234 and a data length of 50, so 2468 and 100.
  EXPECT_EQ(Totals(2468, 100), totals());
  EXPECT_EQ(2, list->FirstNew());
  TFileHeader* added = TFileHeader::Create();
  added->FileName = "three";
  added->FileSize = 10;
  list->AddHeader(added);
  // The new header's size counts at once; its compressed part counts only after DataStart and
  // EndPos are set, as 519 - 500 + 1 = 20.
  EXPECT_EQ(Totals(2478, 100), totals());
  added->DataStart = 500;  // written: its data runs to EndPos
  added->EndPos = 519;
  EXPECT_EQ(Totals(2478, 120), totals());
  list->MarkStored();
  EXPECT_EQ(3, list->FirstNew());
  EXPECT_EQ(Totals(2478, 120), totals());
  list->GetFileHeaders(0)->FileSize = 34;
  list->TotalsChanged();
  // A stored header's change shows only after TotalsChanged: 34 + 1234 + 10 = 1278.
  EXPECT_EQ(Totals(1278, 120), totals());
  list->Truncate(1);
  EXPECT_EQ(1, list->FirstNew());
  // Truncate(1) keeps entry 0 alone, so 34 and 50 remain, and FirstNew drops to 1.
  EXPECT_EQ(Totals(34, 50), totals());
  vcl::Free(list);
  vcl::Free(in);
}

TEST(FileHeaders, TotalsUseEachEntrysOwnDataLength) {
  vcl::TMemoryStream* in = StreamOf(LayoutA(0, {"one", "two"}, 50));
  TFileHeaders* list = TFileHeaders::Create();
  list->ReadHeaderList(*in, 0);
  archive::TlzhFileStats stats;
  stats.TotalBytesDone = 77;
  stats.FileFinished = true;
  list->InitTotals(stats);
  // InitTotals clears the progress fields along with setting the sums.
  EXPECT_EQ(0, stats.TotalBytesDone);
  EXPECT_FALSE(stats.FileFinished);
  EXPECT_EQ(2 * 1234, stats.TotalSize);
  EXPECT_EQ(100, stats.TotalCompressed);  // not the stored archive sizes (999 each)
  EXPECT_EQ(archive::Percent(100, 2468), stats.TotalRatioPercent);
  vcl::Free(list);
  vcl::Free(in);
}

}  // namespace
