#include "win/shell_link.h"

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
constexpr DWORD kHasLinkInfo = 0x2;
constexpr DWORD kHasWorkingDir = 0x10;
constexpr DWORD kHasArguments = 0x20;
constexpr DWORD kHasIconLocation = 0x40;
constexpr DWORD kIsUnicode = 0x80;

constexpr DWORD kHeaderSize = 0x4C;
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

class ShellLink final : public IShellLinkA, public IPersistFile {
public:
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    if (!object) return E_POINTER;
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
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT SetPath(const char* file) override { return Store(file, path_); }
  HRESULT SetArguments(const char* args) override { return Store(args, arguments_, 0); }
  HRESULT SetWorkingDirectory(const char* dir) override { return Store(dir, workingDir_); }
  HRESULT SetIconLocation(const char* iconPath, int icon) override {
    HRESULT result = Store(iconPath, iconPath_);
    if (!Failed(result)) iconIndex_ = icon;
    return result;
  }
  HRESULT SetHotkey(WORD hotkey) override {
    hotKey_ = hotkey;
    return S_OK;
  }

  HRESULT Save(const WCHAR* fileName, BOOL) override {
    if (!fileName) return E_INVALIDARG;
    std::u16string wide(fileName);
    if (wide.size() >= MAX_PATH) return E_INVALIDARG;
    std::string name = rtl::FromUtf16(wide, rtl::GetACP());
    std::string data = Serialise();
    HANDLE file = CreateFile(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return HResultFromWin32(GetLastError());
    DWORD written = 0;
    bool ok = WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
              written == data.size();
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(file);
    if (!ok) {
      DeleteFile(name.c_str());
      return HResultFromWin32(error ? error : ERROR_DISK_FULL);
    }
    return S_OK;
  }

private:
  // A path of MAX_PATH characters or more does not fit the shell's buffers.
  static HRESULT Store(const char* text, std::string& field, size_t limit = MAX_PATH) {
    if (!text) return E_INVALIDARG;
    if (limit && std::strlen(text) >= limit) return E_INVALIDARG;
    field = text;
    return S_OK;
  }

  std::string Serialise() const {
    WIN32_FIND_DATA target = {};
    if (HANDLE find = FindFirstFile(path_.c_str(), &target); find != INVALID_HANDLE_VALUE)
      FindClose(find);
    else
      target = {};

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
    out.U32(0);  // terminal extra-data block
    return out.Data();
  }

  std::atomic<ULONG> references_{0};
  std::string path_, arguments_, workingDir_, iconPath_;
  int iconIndex_ = 0;
  WORD hotKey_ = 0;
};

}  // namespace

std::string ComErrorMessage(HRESULT result) {
  const uint32_t code = static_cast<uint32_t>(result);
  if ((code & 0xFFFF0000) == 0x80070000) return SysErrorMessage(code & 0xFFFF);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", code);
  return text;
}

HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD, const GUID& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(clsid == CLSID_ShellLink)) return REGDB_E_CLASSNOTREG;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* link = new (std::nothrow) ShellLink;
  if (!link) return E_OUTOFMEMORY;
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
  std::string source = length < 0 ? std::string(text, std::strlen(text) + 1) : std::string(text, length);
  std::u16string converted = rtl::ToUtf16(source, codePage == CP_ACP ? rtl::GetACP() : codePage);
  const int needed = static_cast<int>(converted.size());
  if (wideLength == 0) return needed;
  if (needed > wideLength) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(wide, converted.data(), converted.size() * sizeof(WCHAR));
  return needed;
}

}  // namespace win
