// The zlib side of the archives: the write-only compression stream through which an
// entry's data goes into an archive, and the inflate loop that extraction drives.
// Each entry is one zlib stream (RFC 1950).
#pragma once
#include <zlib.h>

#include <cstdint>
#include <functional>

#include "vcl/streams.h"
#include "vcl/typinfo.h"

namespace archive {

using rtl::AnsiString;

VCL_ENUM(TCompressionLevel, colNone, colFastest, colDefault, colMax)

int ZlibLevel(TCompressionLevel level);  // 0, 1, -1 (zlib's default) and 9

// A negative zlib result raises the general exception "error"; others pass through.
int ZlibCheck(int result);

// The base of the zlib streams: the destination (not owned), the position in it at
// which the next compressed bytes belong, one zlib stream record and a 64 KiB
// output buffer. OnProgress fires after each flushed buffer.
class TCustomZlibStream : public vcl::TStream {
  VCL_CLASS(TCustomZlibStream, vcl::TStream)
public:
  static constexpr int BufferSize = 65536;

  void Construct(vcl::TStream* dest);
  virtual void Progress(vcl::TObject* sender);

  vcl::TNotifyEvent OnProgress;

protected:
  vcl::TStream* dest_;
  int64_t destPosition_;
  z_stream zstream_;
  uint8_t buffer_[BufferSize];
};

// Compresses everything written to it into the destination; freeing it finishes the
// zlib stream there. Its position reads as the count of bytes taken in; reading,
// asking its size and any other seek raise "Invalid stream operation".
class TCompressionStream : public TCustomZlibStream {
  VCL_CLASS(TCompressionStream, TCustomZlibStream)
public:
  void Construct(TCompressionLevel level, vcl::TStream* dest);
  void Destroy() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, vcl::TSeekOrigin origin) override;

private:
  void FlushBuffer();
  bool initialized_;
};

// "The decompressed file's size does not match with the actual size of the file.  The file is %s"
extern const char* const SSizeMismatch;

// One entry's inflation, fed block by block. ReadInput gives the next input block of
// the current disk file (0 when the entry's bytes on it are used up); NextDisk moves
// to the next disk file; BlockDone runs once per output block before it is written
// (the cancel check and the message loop); WriteOutput takes each non-empty block.
struct TInflateJob {
  static constexpr int OutputBlock = 4096;

  int DisksLeft = 1;      // disk files the entry's data covers from the current one
  int64_t MaxOutput = 0;  // the entry's size: any byte more is the size error
  AnsiString Name;        // the entry's name for the size error
  std::function<int64_t(uint8_t* buffer, int64_t max)> ReadInput;
  std::function<void()> NextDisk;
  std::function<void()> BlockDone;
  std::function<void(const uint8_t* data, int64_t count)> WriteOutput;
};

// Runs the job to the end of the zlib stream or of its input. A result other than
// Z_OK and Z_STREAM_END, or a call that makes no progress, is corruption ("error").
void InflateEntry(const TInflateJob& job);

}  // namespace archive
