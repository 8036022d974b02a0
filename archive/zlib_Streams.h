// The zlib side of the archives: the write-only compression stream through which an
// entry's data goes into an archive, and the inflate loop that extraction drives.
// Each entry is one zlib stream (RFC 1950).
#pragma once
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "vcl/streams.h"
#include "vcl/typinfo.h"

namespace archive {

using rtl::AnsiString;

VCL_ENUM(TCompressionLevel, colNone, colFastest, colDefault, colMax)

int ZlibLevel(TCompressionLevel level);  // 0, 1, -1 (zlib's default) and 9

// A negative zlib result raises the general exception "error"; others pass through.
int ZlibCheck(int result);

// One zlib stream record with a 64 KiB buffer beside it, and for inflating a larger
// one that takes the output. The archive component keeps one per direction for its
// whole life and resets it between entries, so that an entry neither allocates zlib's
// state and buffers anew nor hands them back.
class TZlibState {
public:
  static constexpr int BufferSize = 65536;
  static constexpr int OutputSize = 262144;

  TZlibState();
  ~TZlibState();
  TZlibState(const TZlibState&) = delete;
  TZlibState& operator=(const TZlibState&) = delete;

  // The record ready for a new stream: deflating at a zlib level, or inflating.
  z_stream& Deflater(int level);
  z_stream& Inflater();
  uint8_t* Buffer() { return buffer_.get(); }
  uint8_t* OutputBuffer();  // OutputSize bytes, made when first asked for

private:
  void End();

  enum class TKind { None, Deflating, Inflating };
  z_stream zs_;
  TKind kind_ = TKind::None;
  int level_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  std::unique_ptr<uint8_t[]> output_;
};

// The base of the zlib streams: the destination (not owned), the position in it at
// which the next compressed bytes belong, and a zlib state (its own, or one the
// caller keeps across streams). OnProgress fires after each flushed buffer.
class TCustomZlibStream : public vcl::TStream {
  VCL_CLASS(TCustomZlibStream, vcl::TStream)
public:
  static constexpr int BufferSize = TZlibState::BufferSize;

  void Construct(vcl::TStream* dest, TZlibState* state);
  void Destroy() override;
  virtual void Progress(vcl::TObject* sender);

  vcl::TNotifyEvent OnProgress;

protected:
  vcl::TStream* dest_;
  int64_t destPosition_;
  TZlibState* state_;
  bool ownsState_;
};

// Compresses everything written to it into the destination; freeing it finishes the
// zlib stream there. Its position reads as the count of bytes taken in; reading,
// asking its size and any other seek raise "Invalid stream operation".
class TCompressionStream : public TCustomZlibStream {
  VCL_CLASS(TCompressionStream, TCustomZlibStream)
public:
  // state: kept by the caller for the next stream; nullptr for a state of its own.
  void Construct(TCompressionLevel level, vcl::TStream* dest, TZlibState* state = nullptr);
  void Destroy() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, vcl::TSeekOrigin origin) override;

private:
  void FlushBuffer();
  z_stream* zs_;
};

// "The decompressed file's size does not match with the actual size of the file.  The file is %s"
extern const char* const SSizeMismatch;

// One entry's inflation, fed block by block. ReadInput gives the next input block of
// the current disk file (0 when the entry's bytes on it are used up); NextDisk moves
// to the next disk file; BlockDone runs once per output block before it is written
// (the cancel check and the message loop); WriteOutput takes each non-empty block.
// Up to 64 blocks are inflated at once into one buffer, a run, then handed on one by
// one, each right behind the one before; RunDone (where set) follows the run's last
// block: until then the blocks handed on stay where they are, so that a run can be
// written from there at once.
struct TInflateJob {
  static constexpr int OutputBlock = 4096;

  int DisksLeft = 1;      // disk files the entry's data covers from the current one
  int64_t MaxOutput = 0;  // the entry's size: any byte more is the size error
  AnsiString Name;        // the entry's name for the size error
  std::function<int64_t(uint8_t* buffer, int64_t max)> ReadInput;
  std::function<void()> NextDisk;
  std::function<void()> BlockDone;
  std::function<void(const uint8_t* data, int64_t count)> WriteOutput;
  std::function<void()> RunDone;
};

// Runs the job to the end of the zlib stream or of its input. A result other than
// Z_OK and Z_STREAM_END, or a call that makes no progress, is corruption ("error").
void InflateEntry(const TInflateJob& job, TZlibState& state);
void InflateEntry(const TInflateJob& job);  // with a state of its own

}  // namespace archive
