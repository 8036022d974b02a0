/*
 * Gives streams shared helpers built only on the virtual Read, Write and Seek, and adds three
 * memory streams: a readable view over a pointer and a size, a growable one backed by a vector,
 * and one over a resource entry. The base class finds Size by seeking to the end and back.
 * TMemoryStream keeps the base view in step with its vector by calling SetPointer after every
 * resize.
 */
#include "vcl/streams.h"

#include <algorithm>
#include <cstring>

#include "rtl/format.h"
#include "vcl/resources.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TStream);
VCL_CLASS_IMPLEMENT(TCustomMemoryStream);
VCL_CLASS_IMPLEMENT(TMemoryStream);
VCL_CLASS_IMPLEMENT(TResourceStream);

void TStream::SetSize(int64_t) {}

// Seeks to the end for the size, then returns to the saved position, so the caller's position is
// unchanged.
int64_t TStream::Size() {
  int64_t pos = Seek(0, soFromCurrent);
  int64_t size = Seek(0, soFromEnd);
  Seek(pos, soFromBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count != 0 && Read(buffer, count) != count) throw rtl::EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw rtl::EWriteError("Stream write error");
}

// With count 0, source is rewound and copied whole. The buffer holds at most 61440 bytes, so
// 100000 bytes go as one chunk of 61440 and one of 38560. Returns the count asked for, because any
// short read or write throws instead.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  int64_t result = count;
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 61440)));
  while (count > 0) {
    int64_t n = std::min<int64_t>(count, static_cast<int64_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    count -= n;
  }
  return result;
}

AnsiString TStream::ReadRemaining() {
  // A position past the end gives a negative n, which is clamped to 0 and yields an empty string
  // without reading.
  int64_t n = Size() - Position();
  AnsiString text(static_cast<size_t>(std::max<int64_t>(n, 0)), '\0');
  ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
  // A negative position or one at or past the end reads nothing, because Seek never clamps the
  // position.
  if (position_ < 0 || count <= 0 || position_ >= size_) return 0;
  int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, memory_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

// The position may end up negative or past size_, and Read and Write check for that.
int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case soFromBeginning: position_ = offset; break;
    case soFromCurrent: position_ += offset; break;
    case soFromEnd: position_ = size_ + offset; break;
  }
  return position_;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) const {
  stream.WriteBuffer(memory_, size_);
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (position_ < 0 || count <= 0) return 0;
  int64_t end = position_ + count;
  // Writing past the end grows the vector, and any gap between the old size and the position is
  // zero-filled by resize.
  if (end > static_cast<int64_t>(data_.size())) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  // Resizing may move the vector's storage, so the base view must be pointed at it again after
  // each write.
  SetPointer(data_.data(), static_cast<int64_t>(data_.size()));
  return count;
}

void TMemoryStream::SetSize(int64_t newSize) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(newSize, 0)));
  SetPointer(data_.data(), static_cast<int64_t>(data_.size()));
  // Only a position beyond the new end is pulled back; a smaller one is kept.
  if (position_ > newSize) position_ = newSize;
}

void TMemoryStream::Clear() {
  SetSize(0);
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  int64_t count = stream.Size();
  SetSize(count);
  if (count) stream.ReadBuffer(data_.data(), count);
  position_ = 0;
}

void TResourceStream::Construct(const AnsiString& name, const AnsiString& type) {
  TCustomMemoryStream::Construct();
  const TResourceEntry* entry = FindResourceEntry(name, type);
  if (!entry) throw EResNotFound(rtl::Format("Resource %s not found", {name}));
  // The stream reads the resource bytes in place, and Write throws, so nothing is ever written to
  // them.
  SetPointer(entry->Data, static_cast<int64_t>(entry->Size));
}

int64_t TResourceStream::Write(const void*, int64_t) {
  throw rtl::EStreamError("Can't write to a read-only resource stream");
}

}  // namespace vcl
