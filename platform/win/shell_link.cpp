/*
 * Writes and reads shell-link (.LNK) files through a reference-counted object made only by
 * CoCreateInstance. ShellLink keeps the target path, arguments, working directory, icon and hot
 * key. Save turns them into the binary format with Bytes, and Load reads a whole file and hands it
 * to Parse, whose bounds-checked Reader gets the fields back. Parse replaces the fields only once
 * every read has worked. ComErrorMessage and MultiByteToWideChar are separate helpers for HRESULT
 * texts and code-page conversion.
 */
#include "win/shell_link.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "win/files.h"
#include "win/last_error.h"

namespace win {

namespace {

// Link flags of the shell-link header.
constexpr DWORD kHasItemIdList = 0x1;
constexpr DWORD kHasLinkInfo = 0x2;
constexpr DWORD kHasName = 0x4;
constexpr DWORD kHasRelativePath = 0x8;
constexpr DWORD kHasWorkingDir = 0x10;
constexpr DWORD kHasArguments = 0x20;
constexpr DWORD kHasIconLocation = 0x40;
constexpr DWORD kIsUnicode = 0x80;

// 76 bytes: a size of 4, the CLSID of 16, flags at 20, attributes at 24, three file times from 28
// to 51, the file size at 52, the icon index at 56, the show command at 60, the hot key at 64,
// then 10 reserved bytes.
constexpr DWORD kHeaderSize = 0x4C;
// Seven 32-bit fields of 4 bytes are 28 bytes, matching the seven U32 writes at the start of the
// link info in Serialise.
constexpr DWORD kLinkInfoHeaderSize = 0x1C;
constexpr DWORD kVolumeIdAndLocalBasePath = 0x1;
constexpr DWORD kVolumeIdSize = 0x10;  // without the label
constexpr DWORD kDriveFixed = 3;
constexpr DWORD kShowNormal = 1;

class Bytes {
public:
  void U16(uint16_t v) { Put(&v, 2); }
  void U32(uint32_t v) { Put(&v, 4); }
  void Put(const void* data, size_t size) { text_.append(static_cast<const char*>(data), size); }
  void Zero(size_t count) { text_.append(count, '\0'); }
  void Text(const std::string& s) { text_ += s; }
  // The count is in UTF-16 units, not bytes, as Reader::Counted reads it for a Unicode link.
  void CountedUtf16(const std::string& ansi) {
    std::u16string wide = rtl::ToUtf16(ansi, rtl::GetACP());
    U16(static_cast<uint16_t>(wide.size()));
    for (char16_t c : wide) U16(c);
  }
  const std::string& Data() const { return text_; }
  size_t Size() const { return text_.size(); }

private:
  std::string text_;  // little-endian on this host, as the format wants
};

// A saved link read back field by field; every read is checked against the end.
class Reader {
public:
  explicit Reader(const std::string& data) : data_(data) {}
  bool U16(size_t at, uint16_t& v) const { return Get(at, &v, 2); }
  bool U32(size_t at, uint32_t& v) const { return Get(at, &v, 4); }
  // A zero-ended ANSI text starting at at.
  bool Text(size_t at, std::string& text) const {
    if (at >= data_.size()) return false;
    const size_t end = data_.find('\0', at);
    if (end == std::string::npos) return false;
    text = data_.substr(at, end - at);
    return true;
  }
  // A counted string of the string data at at (UTF-16 or ANSI by the link's flags);
  // at moves past it.
  bool Counted(size_t& at, bool unicode, std::string& text) const {
    uint16_t count = 0;
    if (!U16(at, count)) return false;
    at += 2;
    // For example, a Unicode count of 3 takes 6 bytes, so at ends 8 past where the count began.
    const size_t bytes = unicode ? 2u * count : count;
    if (at + bytes > data_.size()) return false;
    if (unicode) {
      std::u16string wide(count, u'\0');
      std::memcpy(wide.data(), data_.data() + at, bytes);
      text = rtl::FromUtf16(wide, rtl::GetACP());
    } else {
      text = data_.substr(at, bytes);
    }
    at += bytes;
    return true;
  }

private:
  bool Get(size_t at, void* v, size_t size) const {
    if (at + size > data_.size()) return false;
    std::memcpy(v, data_.data() + at, size);  // little-endian on this host, as the format is
    return true;
  }
  const std::string& data_;
};

HRESULT CopyOut(const std::string& text, char* buffer, int size) {
  if (!buffer || size <= 0) return E_INVALIDARG;
  // For example, "abc" into a buffer of size 3 gives "ab". A null buffer or a size of 0 is
  // refused, since there is no room for the zero.
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return S_OK;
}

class ShellLink final : public IShellLinkA, public IPersistFile {
public:
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    if (!object) return E_POINTER;
    // IUnknown is answered with the IShellLinkA pointer, so every query for IUnknown gives the
    // same pointer.
    if (iid == IID_IUnknown || iid == IID_IShellLinkA)
      *object = static_cast<IShellLinkA*>(this);
    else if (iid == IID_IPersistFile)
      *object = static_cast<IPersistFile*>(this);
    else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count left is saved before any delete, so the return never reads the freed object.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT SetPath(const char* file) override { return Store(file, path_); }
  // A limit of 0 turns off the length check, so arguments may be of any length.
  HRESULT SetArguments(const char* args) override { return Store(args, arguments_, 0); }
  HRESULT SetWorkingDirectory(const char* dir) override { return Store(dir, workingDir_); }
  HRESULT SetIconLocation(const char* iconPath, int icon) override {
    HRESULT result = Store(iconPath, iconPath_);
    // The icon index changes only when its path was accepted.
    if (!Failed(result)) iconIndex_ = icon;
    return result;
  }
  HRESULT SetHotkey(WORD hotkey) override {
    hotKey_ = hotkey;
    return S_OK;
  }
  HRESULT GetPath(char* file, int size, WIN32_FIND_DATA*, DWORD) override { return CopyOut(path_, file, size); }
  HRESULT GetArguments(char* args, int size) override { return CopyOut(arguments_, args, size); }
  HRESULT GetWorkingDirectory(char* dir, int size) override { return CopyOut(workingDir_, dir, size); }

  HRESULT Save(const WCHAR* fileName, BOOL) override {
    if (!fileName) return E_INVALIDARG;
    std::u16string wide(fileName);
    // The length is checked in UTF-16 units, before the name is converted to ANSI.
    if (wide.size() >= MAX_PATH) return E_INVALIDARG;
    std::string name = rtl::FromUtf16(wide, rtl::GetACP());
    std::string data = Serialise();
    // CREATE_ALWAYS replaces any existing file, and a share mode of 0 lets no other open share it
    // while it is written.
    HANDLE file = CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HResultFromWin32(GetLastError());
    DWORD written = 0;
    bool ok = WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
              written == data.size();
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(file);
    if (!ok) {
      // A failed or short write would leave a broken link, so the file is removed. A short write
      // with no error code is reported as ERROR_DISK_FULL.
      DeleteFile(name.c_str());
      return HResultFromWin32(error ? error : ERROR_DISK_FULL);
    }
    return S_OK;
  }

  HRESULT Load(const WCHAR* fileName, DWORD) override {
    if (!fileName) return E_INVALIDARG;
    const std::string name = rtl::FromUtf16(fileName, rtl::GetACP());
    HANDLE file = CreateFile(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HResultFromWin32(GetLastError());
    std::string data;
    char block[4096];
    DWORD got = 0;
    while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) data.append(block, got);
    CloseHandle(file);
    return Parse(data) ? S_OK : E_FAIL;
  }

private:
  bool Parse(const std::string& data) {
    Reader in(data);
    uint32_t headerSize = 0, flags = 0, iconIndex = 0;
    uint16_t hotKey = 0;
    const std::string clsid(reinterpret_cast<const char*>(&CLSID_ShellLink), sizeof CLSID_ShellLink);
    // U32 at 0 succeeding proves at least 4 bytes, so the compare at 4 stays in range, and a
    // shorter file fails it. The offsets follow the header layout given at kHeaderSize.
    if (!in.U32(0, headerSize) || headerSize != kHeaderSize || data.compare(4, clsid.size(), clsid) != 0 ||
        !in.U32(20, flags) || !in.U32(56, iconIndex) || !in.U16(64, hotKey))
      return false;
    size_t at = kHeaderSize;
    if (flags & kHasItemIdList) {
      uint16_t size = 0;
      if (!in.U16(at, size)) return false;
      // The item ID list is skipped: its 2-byte size does not count the size field itself.
      at += 2 + size;
    }
    std::string path;
    if (flags & kHasLinkInfo) {
      uint32_t size = 0, infoFlags = 0, basePathOffset = 0;
      // Offsets are relative to the start of the link info. Its flags are at +8 and the base-path
      // offset at +16, and at then skips the whole block by its own size.
      if (!in.U32(at, size) || !in.U32(at + 8, infoFlags) || !in.U32(at + 16, basePathOffset)) return false;
      if ((infoFlags & kVolumeIdAndLocalBasePath) && !in.Text(at + basePathOffset, path)) return false;
      at += size;
    }
    const bool unicode = flags & kIsUnicode;
    std::string name, relativePath, workingDir, arguments, iconPath;
    // This is the order of the string data in the format. Only strings whose flag is set are read,
    // each advancing at, so an absent string takes no bytes.
    const std::pair<DWORD, std::string*> strings[] = {{kHasName, &name},
                                                      {kHasRelativePath, &relativePath},
                                                      {kHasWorkingDir, &workingDir},
                                                      {kHasArguments, &arguments},
                                                      {kHasIconLocation, &iconPath}};
    for (const auto& [flag, text] : strings)
      if ((flags & flag) && !in.Counted(at, unicode, *text)) return false;
    // Fields are replaced only after every read has worked, so a failed Load leaves the link as it
    // was.
    path_ = path;
    arguments_ = arguments;
    workingDir_ = workingDir;
    iconPath_ = iconPath;
    iconIndex_ = static_cast<int>(iconIndex);
    hotKey_ = hotKey;
    return true;
  }

  // A path of MAX_PATH characters or more does not fit the shell's buffers.
  static HRESULT Store(const char* text, std::string& field, size_t limit = MAX_PATH) {
    if (!text) return E_INVALIDARG;
    // With MAX_PATH at 260, a text of 259 characters is stored and one of 260 is refused.
    if (limit && std::strlen(text) >= limit) return E_INVALIDARG;
    field = text;
    return S_OK;
  }

  std::string Serialise() const {
    WIN32_FIND_DATA target = {};
    // The target's attributes, times and size go into the header; a target that cannot be found is
    // written as zeros.
    if (HANDLE find = FindFirstFile(path_.c_str(), &target); find != INVALID_HANDLE_VALUE)
      FindClose(find);
    else
      target = {};

    // kIsUnicode is always set, so the strings are written with CountedUtf16 and read back as
    // UTF-16. An empty field leaves its flag out and is not written at all, and no name or
    // relative path is ever written.
    DWORD flags = kIsUnicode | (path_.empty() ? 0 : kHasLinkInfo) | (workingDir_.empty() ? 0 : kHasWorkingDir) |
                  (arguments_.empty() ? 0 : kHasArguments) | (iconPath_.empty() ? 0 : kHasIconLocation);
    Bytes out;
    out.U32(kHeaderSize);
    out.Put(&CLSID_ShellLink, sizeof CLSID_ShellLink);
    out.U32(flags);
    out.U32(target.dwFileAttributes);
    for (const FILETIME& t : {target.ftCreationTime, target.ftLastAccessTime, target.ftLastWriteTime}) {
      out.U32(t.dwLowDateTime);
      out.U32(t.dwHighDateTime);
    }
    out.U32(target.nFileSizeLow);
    out.U32(static_cast<uint32_t>(iconIndex_));
    out.U32(kShowNormal);
    out.U16(hotKey_);
    out.Zero(2 + 4 + 4);  // reserved

    if (flags & kHasLinkInfo) {
      // Worked for "C:\a.txt" (8 characters): the volume ID sits at 28 and takes 17 bytes (16 of
      // fields, 1 for the empty label), the base path at 45, the suffix at 45 + 9 = 54, and the
      // link info is 55 bytes.
      const DWORD volumeOffset = kLinkInfoHeaderSize;
      const DWORD volumeSize = kVolumeIdSize + 1;  // an empty label
      const DWORD basePathOffset = volumeOffset + volumeSize;
      const DWORD suffixOffset = basePathOffset + static_cast<DWORD>(path_.size()) + 1;
      const DWORD linkInfoSize = suffixOffset + 1;
      out.U32(linkInfoSize);
      out.U32(kLinkInfoHeaderSize);
      out.U32(kVolumeIdAndLocalBasePath);
      out.U32(volumeOffset);
      out.U32(basePathOffset);
      out.U32(0);  // no network location
      out.U32(suffixOffset);
      out.U32(volumeSize);
      out.U32(kDriveFixed);
      out.U32(0);  // serial number
      out.U32(kVolumeIdSize);  // label offset
      out.Zero(1);
      out.Text(path_);
      out.Zero(1);
      out.Zero(1);  // empty common path suffix
    }
    if (flags & kHasWorkingDir) out.CountedUtf16(workingDir_);
    if (flags & kHasArguments) out.CountedUtf16(arguments_);
    if (flags & kHasIconLocation) out.CountedUtf16(iconPath_);
    // A zero-sized block ends the extra data that follows the strings.
    out.U32(0);  // terminal extra-data block
    return out.Data();
  }

  // Starts at zero; CoCreateInstance takes the first reference.
  std::atomic<ULONG> references_{0};
  std::string path_, arguments_, workingDir_, iconPath_;
  int iconIndex_ = 0;
  WORD hotKey_ = 0;
};

}  // namespace

std::string ComErrorMessage(HRESULT result) {
  const uint32_t code = static_cast<uint32_t>(result);
  // Codes built by HResultFromWin32 (0x8007xxxx) map back to the Windows error in their low 16
  // bits. Any other, such as E_FAIL, is shown as "0x80004005", whose 10 characters fit the buffer.
  if ((code & 0xFFFF0000) == 0x80070000) return SysErrorMessage(code & 0xFFFF);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD, const GUID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // GUID defines only ==, hence the negation.
  if (!(clsid == CLSID_ShellLink)) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* link = new (std::nothrow) ShellLink;
  if (!link) return E_OUTOFMEMORY;
  // A reference is held across the query, so the count goes 1, then 2, then 1 on success, leaving
  // only the caller's. On failure the Release takes it to 0 and deletes the object.
  link->AddRef();
  HRESULT result = link->QueryInterface(iid, object);
  link->Release();
  return result;
}

int MultiByteToWideChar(UINT codePage, DWORD, const char* text, int length, WCHAR* wide, int wideLength) {
  if (!text || wideLength < 0 || (wideLength > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A length of -1 takes the terminating zero into the source, so the count includes it as the
  // header states; an explicit length converts exactly those bytes.
  std::string source = length < 0 ? std::string(text, std::strlen(text) + 1) : std::string(text, length);
  std::u16string converted = rtl::ToUtf16(source, codePage == CP_ACP ? rtl::GetACP() : codePage);
  const int needed = static_cast<int>(converted.size());
  // A wideLength of 0 is a size query, so wide may be null here.
  if (wideLength == 0) return needed;
  if (needed > wideLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(wide, converted.data(), converted.size() * sizeof(WCHAR));
  return needed;
}

}  // namespace win
