// THandleStream and TFileStream over the machine's file functions. Open modes are
// the class library's: an access mode (fmOpenRead, fmOpenWrite, fmOpenReadWrite)
// or'ed with a share mode (fmShareCompat and fmShareExclusive deny all, fmShareDenyWrite,
// fmShareDenyRead, fmShareDenyNone), or fmCreate.
#pragma once
#include <cstdint>

#include "vcl/streams.h"
#include "win/types.h"

namespace vcl {

constexpr uint16_t fmCreate = 0xFFFF;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

class THandleStream : public TStream {
  VCL_CLASS(THandleStream, TStream)
public:
  void Construct(win::HANDLE handle);
  // The bytes transferred; a write that fills the drive returns what it wrote.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;  // EOSError when the system refuses
  win::HANDLE Handle() const { return handle_; }

protected:
  win::HANDLE handle_;
};

class TFileStream : public THandleStream {
  VCL_CLASS(TFileStream, THandleStream)
public:
  // EFCreateError "Cannot create file %s" for fmCreate, else EFOpenError
  // "Cannot open file %s"; GetLastError keeps the system's reason.
  void Construct(const AnsiString& fileName, uint16_t mode);
  void Destroy() override;  // closes the file
  const AnsiString& FileName() const { return fileName_; }

private:
  AnsiString fileName_;
};

// Creates the file (or empties an existing one) and writes text into it; raises as
// TFileStream does.
void WriteWholeFile(const AnsiString& fileName, const AnsiString& text);
// The file's whole content, read while nobody may write it; raises as TFileStream does.
AnsiString ReadWholeFile(const AnsiString& fileName);

}  // namespace vcl
