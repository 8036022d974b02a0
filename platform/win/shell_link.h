// The shell's link object: a COM-style object made by CoCreateInstance with
// CLSID_ShellLink, giving IShellLinkA to set and read a link's target, arguments,
// working directory, icon and hot key, and IPersistFile to save it as a .LNK file in
// the shell-link binary format (header, link info with the local path, string data for
// the arguments, working directory and icon location; no item ID list) and to load
// one. Errors are HRESULTs. A target path or file name of MAX_PATH characters or more
// is refused.
#pragma once
#include <string>

#include "win/ole.h"
#include "win/types.h"

namespace win {

using ULONG = uint32_t;
using WCHAR = char16_t;

constexpr HRESULT MakeHResult(uint32_t code) { return static_cast<HRESULT>(code); }
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT HResultFromWin32(DWORD error) {
  return error == 0 ? S_OK : MakeHResult((error & 0xFFFF) | 0x80070000);
}
constexpr bool Failed(HRESULT result) { return result < 0; }
// The system's text of an HRESULT ("Access is denied." for a Windows error), else
// the code in hexadecimal.
std::string ComErrorMessage(HRESULT result);

struct GUID {
  DWORD Data1;
  WORD Data2, Data3;
  BYTE Data4[8];
  bool operator==(const GUID&) const = default;
};

inline constexpr GUID CLSID_ShellLink{0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IUnknown{0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IShellLinkA{0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IPersistFile{0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr DWORD CLSCTX_INPROC_SERVER = 1;

class IUnknown {
public:
  virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  ~IUnknown() = default;
};

class IShellLinkA : public IUnknown {
public:
  virtual HRESULT SetPath(const char* file) = 0;
  virtual HRESULT SetArguments(const char* args) = 0;
  virtual HRESULT SetWorkingDirectory(const char* dir) = 0;
  virtual HRESULT SetIconLocation(const char* iconPath, int icon) = 0;
  virtual HRESULT SetHotkey(WORD hotkey) = 0;  // low byte virtual key, high byte modifiers
  // The texts copied into buffers of size characters, cut to fit and zero-ended; the
  // find data and flags of Windows' GetPath are not kept.
  virtual HRESULT GetPath(char* file, int size, WIN32_FIND_DATA* findData, DWORD flags) = 0;
  virtual HRESULT GetArguments(char* args, int size) = 0;
  virtual HRESULT GetWorkingDirectory(char* dir, int size) = 0;

protected:
  ~IShellLinkA() = default;
};

class IPersistFile : public IUnknown {
public:
  // Writes the link to fileName (remember is taken for the interface's signature).
  virtual HRESULT Save(const WCHAR* fileName, BOOL remember) = 0;
  // Reads the link saved in fileName (mode is taken for the interface's signature);
  // E_FAIL for a file that is no shell link.
  virtual HRESULT Load(const WCHAR* fileName, DWORD mode) = 0;

protected:
  ~IPersistFile() = default;
};

// Only CLSID_ShellLink is a class of this machine (REGDB_E_CLASSNOTREG otherwise); it
// cannot be aggregated.
HRESULT CoCreateInstance(const GUID& clsid, IUnknown* outer, DWORD context, const GUID& iid, void** object);

constexpr UINT CP_ACP = 0;
// Text (length -1: up to and including its zero) converted to UTF-16 from the code
// page (CP_ACP: the machine's ANSI code page). Returns the characters written, or the
// characters needed when wideLength is 0; 0 with ERROR_INSUFFICIENT_BUFFER when they do
// not fit.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, WCHAR* wide, int wideLength);

}  // namespace win
