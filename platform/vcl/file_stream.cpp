/*
 * Streams over an operating-system handle: Read, Write and Seek pass straight to the file
 * functions, and TFileStream opens or creates the file and closes its own handle on Destroy.
 * ReadWholeFile and WriteWholeFile each hold a TFileStream in Owned for one whole transfer.
 */
#include "vcl/file_stream.h"

#include "rtl/format.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"
#include "win/handles.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(THandleStream);
VCL_CLASS_IMPLEMENT(TFileStream);

void THandleStream::Construct(win::HANDLE handle) {
  TStream::Construct();
  handle_ = handle;
}

int64_t THandleStream::Read(void* buffer, int64_t count) {
  // A negative result from the file function is reported as 0 bytes.
  return count <= 0 ? 0 : std::max(0, FileRead(handle_, buffer, static_cast<int>(count)));
}

int64_t THandleStream::Write(const void* buffer, int64_t count) {
  return count <= 0 ? 0 : std::max(0, FileWrite(handle_, buffer, static_cast<int>(count)));
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
  return FileSeek(handle_, offset, static_cast<int>(origin));
}

void THandleStream::SetSize(int64_t newSize) {
  // The position is left at newSize, where the end of file is set.
  Seek(newSize, soFromBeginning);
  if (!win::SetEndOfFile(handle_)) RaiseLastWin32Error();
}

void TFileStream::Construct(const AnsiString& fileName, uint16_t mode) {
  // The handle starts out invalid, so it stays invalid if opening throws.
  THandleStream::Construct(win::INVALID_HANDLE_VALUE);
  fileName_ = fileName;
  // fmCreate is checked first because its 0xFFFF would otherwise be read as access and share bits.
  if (mode == fmCreate) {
    handle_ = FileCreate(fileName);
    if (handle_ == win::INVALID_HANDLE_VALUE)
      throw rtl::EFCreateError(rtl::Format("Cannot create file %s", {fileName}));
  } else {
    handle_ = FileOpen(fileName, mode);
    if (handle_ == win::INVALID_HANDLE_VALUE)
      throw rtl::EFOpenError(rtl::Format("Cannot open file %s", {fileName}));
  }
}

void TFileStream::Destroy() {
  if (handle_ != win::INVALID_HANDLE_VALUE) FileClose(handle_);
  // Resetting the handle means a second Destroy does not close it again.
  handle_ = win::INVALID_HANDLE_VALUE;
  THandleStream::Destroy();
}

AnsiString ReadWholeFile(const AnsiString& fileName) {
  Owned<TFileStream> stream(TFileStream::Create(fileName, fmOpenRead | fmShareDenyWrite));
  AnsiString text;
  // The buffer is sized from the stream first; ReadBuffer must then fill it completely.
  text.resize(static_cast<size_t>(stream->Size()));
  stream->ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

void WriteWholeFile(const AnsiString& fileName, const AnsiString& text) {
  Owned<TFileStream> stream(TFileStream::Create(fileName, fmCreate));
  stream->WriteString(text);
}

}  // namespace vcl
