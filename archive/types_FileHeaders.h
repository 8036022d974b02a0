// The archive's directory: the 176-byte header record of one entry, the list of an
// archive's headers with its layout flag, and the progress record the archive
// component fills from them. Records are read and written field by field,
// little-endian, at the offsets of the archive format.
//
// An archive starts with a 5-byte prefix (entry count, layout flag). Layout A puts
// each header in front of its own data; layout B (spanned sets) puts all headers
// behind the prefix on disk file 1 and runs the data on from disk to disk.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "rtl/datetime.h"
#include "vcl/streams.h"
#include "vcl/string_list.h"

namespace archive {

using rtl::AnsiString;

constexpr int PrefixSize = 5;
constexpr int HeaderSize = 176;
constexpr int MaxFileNameLength = 100;
constexpr int MaxFileVersionLength = 20;
// Positions and sizes are Int32: an archive, and every file in it, stays below 2 GiB.
constexpr int64_t MaxArchiveSize = INT32_MAX;

extern const char* const SHeadersCorrupt;  // "Could not read the file headers ... corrupt"
extern const char* const SCannotOpenFile;  // "Cannot open the file %s"

// One entry's header record. Reserved bytes and unused characters of the record as last
// read survive a rewrite; they are zero for a new entry.
// The members are ordered by size, not as in the record: a large archive has many.
struct TFileHeaderRecord {
  rtl::TDateTime FileDate = 0;
  AnsiString FileName;
  AnsiString FileVersion;
  int32_t EntryNumber = 0;
  int32_t EndPos = 0;
  int32_t NextHeader = 0;
  int32_t FileSize = 0;
  int32_t DataStart = 0;
  int32_t CompressedSize = 0;  // the archive's size right after this entry was written
  int32_t ID = 0;
  uint8_t EndDisk = 0;
  uint8_t StartDisk = 0;

  void Encode(uint8_t* out) const;  // HeaderSize bytes
  void Decode(const uint8_t* in);
  // The entry's own compressed length (EndPos - DataStart + 1); 0 before it is written.
  int64_t DataLength() const;

private:
  // The bytes as last read, kept only when they hold more than the fields: the records
  // this system writes, one per entry of a large archive, carry nothing else.
  std::shared_ptr<const std::array<uint8_t, HeaderSize>> image_;
};

class TFileHeader : public vcl::TObject, public TFileHeaderRecord {
  VCL_CLASS(TFileHeader, vcl::TObject)
public:
  // Builds the record of a new entry from the file named by the first ";" field of
  // line: name, last-write date, size and version text.
  void FillFromFile(const AnsiString& line);
  // 176 bytes at the stream's position; a short read is the "corrupt" error.
  void ReadHeader(vcl::TStream& stream);
  // The record as ReadHeader would give it back once written.
  void MarkStored();
  void WriteHeader(vcl::TStream& stream) const;

  const TFileHeaderRecord& Record() const { return *this; }

  bool LoadedFromArchive;  // read from an archive, not built from a source file
};

// The progress record handed to the archive component's events.
struct TlzhFileStats {
  uint8_t FilePercentDone = 0;
  int32_t FileBytesDone = 0;
  AnsiString FileName;
  int32_t CompressedSize = 0;
  uint8_t RatioPercent = 0;
  int32_t FileSize = 0;
  TFileHeaderRecord Header;
  bool FileFinished = false;
  uint8_t TotalPercentDone = 0;
  // Totals over a whole archive may pass 2 GiB of uncompressed data: 64 bits.
  int64_t TotalBytesDone = 0;
  int64_t TotalCompressed = 0;
  uint8_t TotalRatioPercent = 0;
  int64_t TotalSize = 0;
};

// a / b * 100 rounded half to even, kept in a byte (low 8 bits); 0 when b is 0.
uint8_t Percent(int64_t a, int64_t b);

// The headers of one archive, in archive order, owned by the list.
class TFileHeaders : public vcl::TObject {
  VCL_CLASS(TFileHeaders, vcl::TObject)
public:
  void Destroy() override;

  int Count() const { return static_cast<int>(headers_.size()); }
  TFileHeader* GetFileHeaders(int index) const;
  // Takes ownership; a header whose trimmed FileName is empty is freed and refused.
  void AddHeader(TFileHeader* header);
  void Clear();
  void Truncate(int count);  // frees the headers from index count on
  void MarkStored();         // the new headers, as ReadHeaderList would give them back once written
  // The index of the first new header: those before it were read or marked stored.
  int FirstNew() const { return firstNew_; }
  // One new header per line, numbered from 1; KeepLoaded keeps the present ones first.
  void AddFromFileList(const vcl::TStrings& lines, bool keepLoaded);
  // The first header whose FileName equals the line's first ";" field (ASCII case
  // ignored); -1 when none does.
  int IndexOfName(const AnsiString& line) const;
  // Replaces the list with the directory of the archive that starts at offset.
  void ReadHeaderList(vcl::TStream& stream, int64_t offset);
  // The prefix at position 0 and, in layout B, every record behind it.
  void WriteHeaderList(vcl::TStream& stream);
  // A prefix of the given count and layout at the stream's position.
  static void WritePrefix(vcl::TStream& stream, int32_t entryCount, bool allHeadersFirst);

  void InitTotals(TlzhFileStats& stats) const;
  // The sums over the stored headers are kept until one of them changes (an installer
  // extracts one entry a call); the new ones, few while a build adds a file at a time,
  // are added on each call. Whoever changes a stored header in place calls TotalsChanged.
  void SumTotals(TlzhFileStats& stats) const;
  void TotalsChanged() { storedSummed_ = false; }

  bool AllHeadersFirst;

private:
  std::vector<TFileHeader*> headers_;
  // Hashes of the upper-cased names to the indices carrying them, built on the first
  // lookup: no copy of each name is kept.
  mutable std::unordered_multimap<size_t, int> nameIndex_;
  mutable bool nameIndexBuilt_;
  int firstNew_;
  mutable bool storedSummed_;
  mutable int64_t storedCompressed_, storedSize_;
};

}  // namespace archive
