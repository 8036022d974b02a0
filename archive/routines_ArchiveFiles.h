// The archive component's file access on the machine: file streams with Windows
// share modes, file dates as DOS date-times, and the target of an
// extraction or copy, which is written under a temporary name and renamed over the
// old file only once it is complete.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "rtl/datetime.h"
#include "vcl/file_stream.h"

namespace archive {

using rtl::AnsiString;

enum class TFileAccess {
  ReadShared,       // reading, every kind of sharing allowed
  ReadWriteShared,  // reading and writing, every kind of sharing allowed
  Create,           // created or truncated, reading and writing, no sharing
  Rewrite,          // an existing file kept as it is, reading and writing, no sharing
};

// The user's cancel of the copy, set by the copy page's Cancel and cleared when an
// install run starts: every download and extraction of the run stops at it, also one
// that starts after the cancel.
extern bool NetDownloadAborted;

// The name as a message shows it: control characters as ^A to ^_ and ^?.
AnsiString Printable(const AnsiString& name);

// Whether a file (not a folder) of that name exists; cheaper than a directory search.
bool Exists(const AnsiString& name);
// The same, and whether the folder it would be in is there, as the same lookup shows.
bool Exists(const AnsiString& name, bool& folderExists);
// Whether the file lies on a removable drive, whose medium may change while it is open
// (true too when its path maps nowhere).
bool OnRemovableDrive(const AnsiString& name);
// The file opened as asked; nullptr when it cannot be opened or created.
vcl::TFileStream* OpenFileStream(const AnsiString& name, TFileAccess access);
// The file's date as support::GetFileDate gives it.
bool GetFileDate(vcl::THandleStream& file, rtl::TDateTime& date);
bool SetFileDate(vcl::THandleStream& file, rtl::TDateTime date);

struct TSourceFileInfo {
  rtl::TDateTime Date = 0;
  int64_t Size = 0;
};
// Opens the file for reading (sharing allowed) and takes its date and size.
bool ReadSourceFileInfo(const AnsiString& name, TSourceFileInfo& info);
// The file's version text as the process-wide version reader gives it.
AnsiString FileVersionText(const AnsiString& name);

// Small pieces bound for a stream, written together in writes of up to 64 KB, so that
// many of them cost one host write. Pieces that lie each right behind the one before
// and stay where they are until the next Flush (AddInPlace) are written from there,
// uncopied, in one write however many. Should such a write fall short, the rest goes on
// piece by piece through the piece writer, from the piece that did not fit, as if it
// had never been gathered. The buffer stays for the next file.
class TGatheredWrites {
public:
  using TPiece = std::function<void(const uint8_t* data, int64_t count)>;  // all written or raises
  static constexpr size_t BlockSize = 65536;

  void Start(vcl::TStream& target, TPiece piece);  // for the next file
  void Add(const void* data, int64_t count);
  void AddInPlace(const void* data, int64_t count);
  void Flush();  // writes what is gathered

private:
  vcl::TStream* target_ = nullptr;
  TPiece piece_;
  std::vector<uint8_t> block_;
  const uint8_t* inPlace_ = nullptr;  // the first piece added in place; the others follow it
  int64_t inPlaceSize_ = 0;
  std::vector<int64_t> pieces_;  // the sizes of the pieces gathered, in order
};

// Reads of a stream served from blocks of up to 64 KB read ahead, so that the data of
// many small entries costs one host read. A block whose read fails is not kept: the
// read is made as asked, as without the block. Reset whenever the stream is another or
// its bytes may have changed.
class TReadAhead {
public:
  static constexpr int64_t BlockSize = 65536;

  void Reset() { size_ = 0; }
  // Up to count bytes from position on, as the stream's Read gives them (fewer only
  // at the end of a block or of the stream). wanted: how many bytes from position on
  // the reader may go on to ask for; no more than that (and no fewer than count) is
  // read ahead.
  int64_t Read(vcl::TStream& source, int64_t position, uint8_t* buffer, int64_t count, int64_t wanted = BlockSize);

private:
  std::vector<uint8_t> block_;
  int64_t start_ = 0;  // the stream position of the block's first byte
  int64_t size_ = 0;
};

// An extraction or copy target. The bytes go to a file of its folder without a name
// (where the machine has them) or under a temporary name, that Commit names or renames
// over the target, so the target's name only ever shows a complete file. A target that
// is not committed is removed again, leaving what was there untouched.
class TTargetFile {
public:
  // False when the target is in use or cannot be written, or no temporary file can
  // be made in its folder. exists: whether the target is there (the caller knows).
  bool Create(const AnsiString& target, bool exists);
  ~TTargetFile();
  TTargetFile() = default;
  TTargetFile(const TTargetFile&) = delete;
  TTargetFile& operator=(const TTargetFile&) = delete;

  vcl::TStream& Stream() { return *stream_; }
  bool SetDate(rtl::TDateTime date) { return SetFileDate(*stream_, date); }
  bool Commit();
  void Discard();

private:
  void Close();

  vcl::THandleStream* stream_ = nullptr;
  win::HANDLE handle_ = win::INVALID_HANDLE_VALUE;
  AnsiString target_;
  AnsiString temporary_;
};

}  // namespace archive
