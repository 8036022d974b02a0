// Version information of PE files (32-bit and 64-bit images): the version resource
// found through the resource directory, and queries of its VS_VERSIONINFO tree.
// Files come from outside: every offset and length is checked, and a damaged file
// has no version information. The reader needs nothing of the machine; the two
// functions over the machine's files are in version_files.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "win/types.h"

namespace win {

// The value of the query "\".
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // VS_FFI_SIGNATURE
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr WORD RT_VERSION = 16;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;

// The size of the buffer GetFileVersionInfo needs for the file's version
// information; 0 when the file cannot be read, is no PE image, or has no version
// resource or a damaged one (last error ERROR_RESOURCE_DATA_NOT_FOUND, or the
// open's). handle, when given, is set to 0.
DWORD GetFileVersionInfoSize(const char* fileName, DWORD* handle);
// Fills data (len bytes, at least the size above: else ERROR_INSUFFICIENT_BUFFER)
// with the version information. The file is read with all sharing allowed.
BOOL GetFileVersionInfo(const char* fileName, DWORD handle, DWORD len, void* data);

// Random access to the bytes of an image; a read outside the image fails.
class ImageSource {
public:
  virtual ~ImageSource() = default;
  virtual uint64_t Size() const = 0;
  virtual bool Read(uint64_t offset, void* buffer, size_t count) = 0;
};

// The same over any image, and over an image in memory.
DWORD GetVersionInfoSize(ImageSource& image);
BOOL GetVersionInfo(ImageSource& image, DWORD len, void* data);
DWORD GetVersionInfoSizeOfImage(std::string_view image);
BOOL GetVersionInfoOfImage(std::string_view image, DWORD len, void* data);

// Looks subBlock up in a block filled by GetFileVersionInfo. Path components are
// separated by "\" and matched without regard to case. "\" gives the
// VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the array of language and code-page
// words (len in bytes), "\StringFileInfo\<lang><cp>\<name>" the text in the
// machine's ANSI code page at the time the block was filled, zero-terminated (len
// counts the terminator). FALSE when the path names nothing or a binary node without
// a value.
BOOL VerQueryValue(const void* block, const char* subBlock, void** buffer, UINT* len);

}  // namespace win
