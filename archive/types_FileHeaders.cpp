/*
 * Converts directory records to and from their 176-byte little-endian form and keeps the list of
 * an archive's headers. TFileHeaderRecord's Encode and Decode do the byte work, while TFileHeader
 * fills a record from a source file or from a stream. TFileHeaders owns the headers, reads and
 * writes the directory behind the 5-byte prefix, finds names through a hash index built on demand,
 * and sums progress totals. The list splits at firstNew_: headers before it are as stored in an
 * archive and their totals are cached, while those from it on are new and summed on every call.
 */
#include "archive/types_FileHeaders.h"

#include <cmath>
#include <cstring>

#include "archive/routines_ArchiveFiles.h"
#include "rtl/format.h"
#include "rtl/strings.h"
#include "support/exceptions_Tamberly.h"
#include "support/routines_Strings.h"
#include "vcl/owned.h"

namespace archive {

VCL_CLASS_IMPLEMENT(TFileHeader);
VCL_CLASS_IMPLEMENT(TFileHeaders);

using support::EVornCompress;

const char* const SHeadersCorrupt =
    "Could not read the file headers for the compressed file. The Archive file could possible be "
    "corrupt";
const char* const SCannotOpenFile = "Cannot open the file %s";

namespace {

const char* const SWriteHeaders = "Could not write the file headers for the compressed file";
const char* const SReadCount = "Could not read the file header count for the compressed file";

// Field offsets of the header record.
enum : int {
  // The bytes that no field covers (17 to 19, 125 to 127, 145 to 147 and 173 to 175) are the
  // reserved bytes that image_ carries through a rewrite.
  oEntryNumber = 0, oFileDate = 8, oEndDisk = 16, oEndPos = 20, oFileName = 24,
  oNextHeader = 128, oFileSize = 132, oDataStart = 136, oCompressedSize = 140,
  oStartDisk = 144, oID = 148, oFileVersion = 152,
};

// Little-endian whatever the host's byte order, so a record reads the same on every machine.
void PutInt32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int32_t GetInt32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t{p[i]} << (8 * i);
  return static_cast<int32_t>(u);
}

// The IEEE bit pattern is taken through memcpy and stored low byte first, like the integers.
void PutDouble(uint8_t* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, sizeof u);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

double GetDouble(const uint8_t* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= uint64_t{p[i]} << (8 * i);
  double v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// A short string of the given capacity: length byte, then the characters.
void PutShortString(uint8_t* p, const AnsiString& s, int capacity) {
  // A longer string is cut to capacity, and the bytes after the copied characters are left as they
  // are (zero, or from the kept image).
  const size_t n = std::min(s.size(), static_cast<size_t>(capacity));
  p[0] = static_cast<uint8_t>(n);
  std::memcpy(p + 1, s.data(), n);
}

AnsiString GetShortString(const uint8_t* p, int capacity) {
  // A length byte above capacity is clamped, so a damaged record never reads past its field.
  const size_t n = std::min<size_t>(p[0], static_cast<size_t>(capacity));
  return AnsiString(reinterpret_cast<const char*>(p + 1), n);
}

void WriteAll(vcl::TStream& stream, const void* data, int64_t count) {
  // A short write is raised instead of returned, so a directory is never left half written without
  // an error.
  if (stream.Write(data, count) != count) throw EVornCompress(SWriteHeaders);
}

}  // namespace

void TFileHeaderRecord::Encode(uint8_t* out) const {
  // Starting from the kept image is what makes reserved bytes and stale name characters survive;
  // the fields are then written over it.
  if (image_)
    std::memcpy(out, image_->data(), HeaderSize);
  else
    std::memset(out, 0, HeaderSize);
  PutInt32(out + oEntryNumber, EntryNumber);
  PutDouble(out + oFileDate, FileDate);
  out[oEndDisk] = EndDisk;
  PutInt32(out + oEndPos, EndPos);
  PutShortString(out + oFileName, FileName, MaxFileNameLength);
  PutInt32(out + oNextHeader, NextHeader);
  PutInt32(out + oFileSize, FileSize);
  PutInt32(out + oDataStart, DataStart);
  PutInt32(out + oCompressedSize, CompressedSize);
  out[oStartDisk] = StartDisk;
  PutInt32(out + oID, ID);
  PutShortString(out + oFileVersion, FileVersion, MaxFileVersionLength);
}

void TFileHeaderRecord::Decode(const uint8_t* in) {
  EntryNumber = GetInt32(in + oEntryNumber);
  FileDate = GetDouble(in + oFileDate);
  EndDisk = in[oEndDisk];
  EndPos = GetInt32(in + oEndPos);
  FileName = GetShortString(in + oFileName, MaxFileNameLength);
  NextHeader = GetInt32(in + oNextHeader);
  FileSize = GetInt32(in + oFileSize);
  DataStart = GetInt32(in + oDataStart);
  CompressedSize = GetInt32(in + oCompressedSize);
  StartDisk = in[oStartDisk];
  ID = GetInt32(in + oID);
  FileVersion = GetShortString(in + oFileVersion, MaxFileVersionLength);
  // The fields are re-encoded from zeros to test whether the input holds anything beyond them. For
  // example, a name whose length byte is 120 decodes as 100 characters, differs from its
  // re-encoding, and so keeps its image.
  image_.reset();
  uint8_t fieldsOnly[HeaderSize];
  Encode(fieldsOnly);
  if (std::memcmp(fieldsOnly, in, HeaderSize) != 0) {
    auto image = std::make_shared<std::array<uint8_t, HeaderSize>>();
    std::memcpy(image->data(), in, HeaderSize);
    image_ = std::move(image);
  }
}

int64_t TFileHeaderRecord::DataLength() const {
  // For example, DataStart 200 and EndPos 299 give 100 bytes. A non-positive DataStart means the
  // data is not written yet, and an EndPos before DataStart gives 0, not a negative length.
  if (DataStart <= 0) return 0;
  return std::max<int64_t>(0, int64_t{EndPos} - DataStart + 1);
}

void TFileHeader::FillFromFile(const AnsiString& line) {
  const AnsiString name = support::ExtractField(line, 1, ';');
  // A longer path would be opened under its cut name: another file could take its place.
  if (name.size() > static_cast<size_t>(MaxFileNameLength))
    throw EVornCompress(rtl::Format(
        "The file name %s is longer than the 100 characters an archive can keep", {name}));
  FileName = name;
  TSourceFileInfo info;
  if (!ReadSourceFileInfo(FileName, info))
    throw EVornCompress(rtl::Format(SCannotOpenFile, {FileName}));
  // The check comes before the cast, so FileSize always fits in Int32.
  if (info.Size > MaxArchiveSize)
    throw EVornCompress(rtl::Format("The file %s is too large for an archive (2 GB or more)", {FileName}));
  FileDate = info.Date;
  FileSize = static_cast<int32_t>(info.Size);
  // The version is cut to what the record can hold, so the in-memory field matches what is
  // written.
  FileVersion = FileVersionText(FileName).substr(0, MaxFileVersionLength);
}

void TFileHeader::ReadHeader(vcl::TStream& stream) {
  uint8_t bytes[HeaderSize];
  if (stream.Read(bytes, HeaderSize) != HeaderSize) throw EVornCompress(SHeadersCorrupt);
  Decode(bytes);
  LoadedFromArchive = true;
}

// Round-tripping through the bytes cuts the fields to their record capacities. Afterwards the
// header compares equal to one read back from the archive.
void TFileHeader::MarkStored() {
  uint8_t bytes[HeaderSize];
  Encode(bytes);
  Decode(bytes);
  LoadedFromArchive = true;
}

void TFileHeader::WriteHeader(vcl::TStream& stream) const {
  uint8_t bytes[HeaderSize];
  Encode(bytes);
  WriteAll(stream, bytes, HeaderSize);
}

uint8_t Percent(int64_t a, int64_t b) {
  if (b == 0) return 0;
  // nearbyint uses the current rounding mode, to nearest even by default. For example, 3 of 8
  // gives 37.5 and rounds to 38.
  const double value = std::nearbyint(static_cast<double>(a) / static_cast<double>(b) * 100.0);
  return static_cast<uint8_t>(static_cast<int64_t>(value) & 0xFF);
}

void TFileHeaders::Destroy() {
  // Clear frees every owned header before the base object goes.
  Clear();
  inherited::Destroy();
}

TFileHeader* TFileHeaders::GetFileHeaders(int index) const {
  if (index < 0 || index >= Count())
    throw EVornCompress(rtl::Format("%d is an invalid TFileHeader index in TFileHeaders.GetFileHeaders",
                                    {index}));
  // The bounds check keeps a bad index from reaching the vector unchecked.
  return headers_[static_cast<size_t>(index)];
}

void TFileHeaders::AddHeader(TFileHeader* header) {
  if (rtl::Trim(header->FileName).empty()) {
    // The header is freed before the throw, since the caller handed over ownership.
    vcl::Free(header);
    throw EVornCompress("Tried to add an invalid file header");
  }
  // firstNew_ moves on only while every header so far is a loaded one. A loaded header added after
  // a new one stays on the new side.
  if (header->LoadedFromArchive && firstNew_ == Count()) {
    ++firstNew_;
    storedSummed_ = false;
  }
  headers_.push_back(header);
  // Any change to the list invalidates the name index, and IndexOfName rebuilds it on the next
  // lookup.
  nameIndexBuilt_ = false;
}

void TFileHeaders::Clear() { Truncate(0); }

void TFileHeaders::Truncate(int count) {
  nameIndexBuilt_ = false;
  // A negative count acts as 0. Cutting into the stored headers drops their cached sums.
  if (firstNew_ > count) {
    firstNew_ = std::max(count, 0);
    storedSummed_ = false;
  }
  while (Count() > std::max(count, 0)) {
    TFileHeader* header = headers_.back();
    headers_.pop_back();
    vcl::Free(header);
  }
}

void TFileHeaders::MarkStored() {
  for (size_t i = static_cast<size_t>(firstNew_); i < headers_.size(); ++i) {
    TFileHeader* header = headers_[i];
    // Headers read from an archive already are as stored and skip the round trip. The running sums
    // are only a base: SumTotals recomputes them whenever storedSummed_ is false.
    if (!header->LoadedFromArchive) header->MarkStored();
    storedCompressed_ += header->DataLength();
    storedSize_ += header->FileSize;
  }
  firstNew_ = Count();
}

void TFileHeaders::AddFromFileList(const vcl::TStrings& lines, bool keepLoaded) {
  if (!keepLoaded) Clear();
  for (int i = 0; i < lines.Count(); ++i) {
    // Owned frees the header if FillFromFile throws. release then passes ownership to AddHeader,
    // which frees it on refusal.
    vcl::Owned<TFileHeader> header(TFileHeader::Create());
    header->FillFromFile(lines[i]);
    // The numbers start at 1 on every call, even when keepLoaded keeps earlier headers in front.
    header->EntryNumber = i + 1;
    AddHeader(header.release());
  }
}

int TFileHeaders::IndexOfName(const AnsiString& line) const {
  // Extraction looks up one name per file: an index keeps that from walking the list.
  const auto upperName = [this](int i) { return rtl::UpperCase(headers_[static_cast<size_t>(i)]->FileName); };
  if (!nameIndexBuilt_) {
    nameIndex_.clear();
    for (int i = 0; i < Count(); ++i) nameIndex_.emplace(std::hash<AnsiString>{}(upperName(i)), i);
    nameIndexBuilt_ = true;
  }
  const AnsiString name = rtl::UpperCase(support::ExtractField(line, 1, ';'));
  int found = -1;
  const auto [first, last] = nameIndex_.equal_range(std::hash<AnsiString>{}(name));
  for (auto it = first; it != last; ++it)
    if ((found < 0 || it->second < found) && upperName(it->second) == name) found = it->second;
  return found;
}

void TFileHeaders::ReadHeaderList(vcl::TStream& stream, int64_t offset) {
  Clear();
  const int64_t size = stream.Size();
  stream.SetPosition(offset);
  uint8_t count[4], layout = 0;
  if (stream.Read(count, 4) != 4 || stream.Read(&layout, 1) != 1) throw EVornCompress(SReadCount);
  const int32_t entryCount = GetInt32(count);
  AllHeadersFirst = layout != 0;

  // The count cannot exceed the records the file has room for, and each link must
  // lead forward, to a record inside the file when another follows: a hostile
  // directory neither makes the walk allocate without bound nor sends it in circles.
  // The last link is never followed, so a file cut inside the last entry's data still
  // has a directory (that entry then fails its size check).
  const int64_t room = (size - offset - PrefixSize) / HeaderSize;
  // For example, a 1000-byte file with the archive at offset 0 has room for (1000 - 0 - 5) / 176 =
  // 5 records.
  if (entryCount > room) throw EVornCompress(SHeadersCorrupt);
  int64_t position = PrefixSize;  // relative to offset
  for (int32_t i = 0; i < entryCount; ++i) {
    stream.SetPosition(offset + position);
    vcl::Owned<TFileHeader> header(TFileHeader::Create());
    header->ReadHeader(stream);
    const int64_t next = header->NextHeader;
    AddHeader(header.release());
    // A link must point at least one record further on, so the walk only moves forward and ends
    // after at most entryCount steps.
    if (next < position + HeaderSize || (i + 1 < entryCount && offset + next > size))
      throw EVornCompress(SHeadersCorrupt);
    position = next;
  }
}

void TFileHeaders::WriteHeaderList(vcl::TStream& stream) {
  stream.SetPosition(0);
  // The count is the present one, even in layout A, where the headers travel with their data.
  WritePrefix(stream, Count(), AllHeadersFirst);
  if (!AllHeadersFirst) return;
  for (TFileHeader* header : headers_) {
    // The first record sits at 5 and links to 181, the next to 357, and so on. The links are
    // positions from the start of the stream.
    header->NextHeader = static_cast<int32_t>(stream.Position() + HeaderSize);
    header->WriteHeader(stream);
  }
}

void TFileHeaders::WritePrefix(vcl::TStream& stream, int32_t entryCount, bool allHeadersFirst) {
  uint8_t count[4];
  PutInt32(count, entryCount);
  // The layout byte is 1 for layout B, which is what ReadHeaderList reads as AllHeadersFirst.
  const uint8_t layout = allHeadersFirst ? 1 : 0;
  WriteAll(stream, count, 4);
  WriteAll(stream, &layout, 1);
}

void TFileHeaders::SumTotals(TlzhFileStats& stats) const {
  const auto first = headers_.begin() + firstNew_;
  // The stored sums are recomputed only after a change marked them stale. The new headers are
  // added afresh on every call.
  if (!storedSummed_) {
    storedCompressed_ = storedSize_ = 0;
    for (auto it = headers_.begin(); it != first; ++it) {
      storedCompressed_ += (*it)->DataLength();
      storedSize_ += (*it)->FileSize;
    }
    storedSummed_ = true;
  }
  stats.TotalCompressed = storedCompressed_;
  stats.TotalSize = storedSize_;
  for (auto it = first; it != headers_.end(); ++it) {
    stats.TotalCompressed += (*it)->DataLength();
    stats.TotalSize += (*it)->FileSize;
  }
}

void TFileHeaders::InitTotals(TlzhFileStats& stats) const {
  stats.TotalBytesDone = 0;
  stats.TotalPercentDone = 0;
  SumTotals(stats);
  stats.FileFinished = false;
  // With TotalSize 0, Percent gives a ratio of 0 rather than dividing by zero.
  stats.TotalRatioPercent = Percent(stats.TotalCompressed, stats.TotalSize);
}

}  // namespace archive
