// Streams: TStream, TMemoryStream and TResourceStream (a read-only view of a named
// resource compiled into the program).
#pragma once
#include <cstdint>
#include <vector>

#include "vcl/object.h"

namespace vcl {

enum TSeekOrigin { soFromBeginning, soFromCurrent, soFromEnd };

class TStream : public TObject {
  VCL_CLASS(TStream, TObject)
public:
  // Reads or writes up to count bytes; returns the number transferred.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual void SetSize(int64_t newSize);

  int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, soFromBeginning); }
  int64_t Size();
  // The whole count or EReadError "Stream read error" / EWriteError "Stream write error".
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source (count 0: all of source from its start).
  int64_t CopyFrom(TStream& source, int64_t count);
  void WriteString(const AnsiString& text) { WriteBuffer(text.data(), static_cast<int64_t>(text.size())); }
  AnsiString ReadRemaining();  // from the position to the end
};

class TCustomMemoryStream : public TStream {
  VCL_CLASS(TCustomMemoryStream, TStream)
public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  const uint8_t* Memory() const { return memory_; }
  void SaveToStream(TStream& stream) const;

protected:
  void SetPointer(const uint8_t* memory, int64_t size) {
    memory_ = memory;
    size_ = size;
  }
  int64_t position_;

private:
  const uint8_t* memory_;
  int64_t size_;
};

class TMemoryStream : public TCustomMemoryStream {
  VCL_CLASS(TMemoryStream, TCustomMemoryStream)
public:
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t newSize) override;
  void Clear();
  void LoadFromStream(TStream& stream);
  uint8_t* Memory() { return data_.data(); }

private:
  std::vector<uint8_t> data_;
};

RTL_DECLARE_EXCEPTION(EResNotFound, rtl::Exception);

class TResourceStream : public TCustomMemoryStream {
  VCL_CLASS(TResourceStream, TCustomMemoryStream)
public:
  // The resource of that name (and type, when given), or EResNotFound
  // "Resource %s not found".
  void Construct(const AnsiString& name, const AnsiString& type = "");
  int64_t Write(const void* buffer, int64_t count) override;  // EStreamError: read-only
};

}  // namespace vcl
