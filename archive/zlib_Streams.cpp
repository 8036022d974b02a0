#include "archive/zlib_Streams.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "rtl/format.h"
#include "support/exceptions_Tamberly.h"

namespace archive {

VCL_CLASS_IMPLEMENT(TCustomZlibStream);
VCL_CLASS_IMPLEMENT(TCompressionStream);

const char* const SSizeMismatch =
    "The decompressed file's size does not match with the actual size of the file.  The file is %s";

namespace {

voidpf ZAlloc(voidpf, uInt items, uInt size) {
  if (size != 0 && items > std::numeric_limits<size_t>::max() / size) return Z_NULL;
  return std::malloc(size_t{items} * size);
}

void ZFree(voidpf, voidpf address) { std::free(address); }

[[noreturn]] void InvalidOperation() { throw rtl::Exception("Invalid stream operation"); }

// zlib's fault: "error", with zlib's own account of it after, where it gives one.
[[noreturn]] void Corrupt(const char* reason) {
  throw rtl::Exception(reason && *reason ? rtl::AnsiString("error (") + reason + ")" : rtl::AnsiString("error"));
}

// A reset keeps the input and output pointers: an entry abandoned half way must not
// hand its last input to the next one.
void ClearBuffers(z_stream& zs) {
  zs.next_in = zs.next_out = Z_NULL;
  zs.avail_in = zs.avail_out = 0;
}

}  // namespace

int ZlibLevel(TCompressionLevel level) {
  switch (level) {
    case colNone: return 0;
    case colFastest: return 1;
    case colDefault: return Z_DEFAULT_COMPRESSION;
    case colMax: break;
  }
  return 9;
}

int ZlibCheck(int result) {
  if (result < 0) Corrupt(zError(result));
  return result;
}

TZlibState::TZlibState() : zs_{}, buffer_(new uint8_t[BufferSize]) {}

TZlibState::~TZlibState() { End(); }

void TZlibState::End() {
  if (kind_ == TKind::Deflating) deflateEnd(&zs_);
  if (kind_ == TKind::Inflating) inflateEnd(&zs_);
  kind_ = TKind::None;
  zs_ = z_stream{};
}

uint8_t* TZlibState::OutputBuffer() {
  if (!output_) output_.reset(new uint8_t[OutputSize]);
  return output_.get();
}

z_stream& TZlibState::Deflater(int level) {
  if (kind_ == TKind::Deflating && level_ == level) {
    ZlibCheck(deflateReset(&zs_));
    ClearBuffers(zs_);
    return zs_;
  }
  End();
  zs_.zalloc = &ZAlloc;
  zs_.zfree = &ZFree;
  // The linked library's own version and record size: only the stream format is fixed.
  ZlibCheck(deflateInit_(&zs_, level, zlibVersion(), sizeof(z_stream)));
  kind_ = TKind::Deflating;
  level_ = level;
  return zs_;
}

z_stream& TZlibState::Inflater() {
  if (kind_ == TKind::Inflating) {
    ZlibCheck(inflateReset(&zs_));
    ClearBuffers(zs_);
    return zs_;
  }
  End();
  zs_.zalloc = &ZAlloc;
  zs_.zfree = &ZFree;
  ZlibCheck(inflateInit_(&zs_, zlibVersion(), sizeof(z_stream)));
  kind_ = TKind::Inflating;
  return zs_;
}

void TCustomZlibStream::Construct(vcl::TStream* dest, TZlibState* state) {
  inherited::Construct();
  dest_ = dest;
  destPosition_ = dest->Position();
  ownsState_ = !state;
  state_ = state ? state : new TZlibState;
}

void TCustomZlibStream::Destroy() {
  if (ownsState_) delete state_;
  state_ = nullptr;
  inherited::Destroy();
}

void TCustomZlibStream::Progress(vcl::TObject* sender) {
  if (OnProgress) OnProgress(sender);
}

void TCompressionStream::Construct(TCompressionLevel level, vcl::TStream* dest, TZlibState* state) {
  inherited::Construct(dest, state);
  zs_ = nullptr;
  z_stream& zs = state_->Deflater(ZlibLevel(level));
  zs.next_out = state_->Buffer();
  zs.avail_out = BufferSize;
  zs_ = &zs;
}

void TCompressionStream::FlushBuffer() {
  dest_->WriteBuffer(state_->Buffer(), BufferSize);
  zs_->next_out = state_->Buffer();
  zs_->avail_out = BufferSize;
  destPosition_ = dest_->Position();
}

int64_t TCompressionStream::Write(const void* buffer, int64_t count) {
  if (dest_->Position() != destPosition_) dest_->SetPosition(destPosition_);
  const Bytef* input = static_cast<const Bytef*>(buffer);
  int64_t left = count;
  while (left > 0) {
    // zlib counts input in 32 bits; feed larger writes in pieces.
    const uInt piece = static_cast<uInt>(std::min<int64_t>(left, 1 << 30));
    zs_->next_in = const_cast<Bytef*>(input);
    zs_->avail_in = piece;
    while (zs_->avail_in > 0) {
      ZlibCheck(deflate(zs_, Z_NO_FLUSH));
      if (zs_->avail_out == 0) {
        FlushBuffer();
        Progress(this);
      }
    }
    input += piece;
    left -= piece;
  }
  return count;
}

void TCompressionStream::Destroy() {
  // Finishes the stream; a state kept by the caller is reset by its next user.
  if (zs_) {
    try {
      zs_->next_in = Z_NULL;
      zs_->avail_in = 0;
      if (dest_->Position() != destPosition_) dest_->SetPosition(destPosition_);
      while (ZlibCheck(deflate(zs_, Z_FINISH)) != Z_STREAM_END && zs_->avail_out == 0) FlushBuffer();
      if (zs_->avail_out < BufferSize) dest_->WriteBuffer(state_->Buffer(), BufferSize - zs_->avail_out);
    } catch (...) {
      zs_ = nullptr;
      inherited::Destroy();
      throw;
    }
    zs_ = nullptr;
  }
  inherited::Destroy();
}

int64_t TCompressionStream::Read(void*, int64_t) { InvalidOperation(); }

int64_t TCompressionStream::Seek(int64_t offset, vcl::TSeekOrigin origin) {
  if (offset != 0 || origin != vcl::soFromCurrent) InvalidOperation();
  return static_cast<int64_t>(zs_->total_in);
}

void InflateEntry(const TInflateJob& job) {
  TZlibState state;
  InflateEntry(job, state);
}

void InflateEntry(const TInflateJob& job, TZlibState& state) {
  z_stream& zs = state.Inflater();
  uint8_t* const input = state.Buffer();
  uint8_t* const output = state.OutputBuffer();
  constexpr int64_t block = TInflateJob::OutputBlock;
  constexpr int64_t runSize = TZlibState::OutputSize;
  static_assert(runSize % block == 0, "a run holds whole blocks");
  int64_t total = 0;
  // The blocks of the first `produced` bytes of output, each after its BlockDone.
  const auto handOn = [&](int64_t produced) {
    for (int64_t at = 0; at < produced; at += block) {
      const int64_t count = std::min(block, produced - at);
      job.BlockDone();
      total += count;
      // A hostile entry must not fill the disk before the size check.
      if (total > job.MaxOutput) throw support::EVornCompress(rtl::Format(SSizeMismatch, {job.Name}));
      job.WriteOutput(output + at, count);
    }
  };
  for (int disksLeft = job.DisksLeft; disksLeft > 0;) {
    // Many blocks in one go: zlib keeps to its fast loop and copies less into its window.
    zs.next_out = output;
    zs.avail_out = runSize;
    bool finished = false, inputUsedUp = false;
    while (zs.avail_out > 0) {
      if (zs.avail_in == 0) {
        const int64_t n = job.ReadInput(input, TZlibState::BufferSize);
        if (n <= 0) {
          inputUsedUp = true;
          break;
        }
        zs.next_in = input;
        zs.avail_in = static_cast<uInt>(n);
      }
      const uInt inBefore = zs.avail_in, outBefore = zs.avail_out;
      const int result = inflate(&zs, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        finished = true;
        break;
      }
      // Z_NEED_DICT and a call that moves nothing would otherwise loop for ever.
      if (result != Z_OK || (zs.avail_in == inBefore && zs.avail_out == outBefore)) {
        const char* reason = zs.msg ? zs.msg : result != Z_OK ? zError(result) : nullptr;
        // The whole blocks before the fault go on first; the one it lies in does not.
        handOn((runSize - zs.avail_out) / block * block);
        Corrupt(reason);
      }
    }
    const int64_t produced = runSize - zs.avail_out;
    handOn(produced);
    if (job.RunDone) job.RunDone();
    if (finished) {
      if (produced == 0) job.BlockDone();  // the stream ended with an empty block
      break;
    }
    if (!inputUsedUp) continue;
    // The input of this disk file is used up: an empty block, then the next disk file.
    job.BlockDone();
    if (--disksLeft > 0) job.NextDisk();
  }
}

}  // namespace archive
