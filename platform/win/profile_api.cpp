/*
 * Carries out each private profile call by reading the whole INI file into an IniText, then
 * answering from it or changing it. A change writes the complete new text back with
 * ReplaceFileText. Nothing is cached, so every call, including each of several writes in a row,
 * re-reads the file. Single values reach the caller through CopyText and lists through CopyList.
 */
#include "win/profile_api.h"

#include <cstring>
#include <string>
#include <vector>

#include "rtl/strings.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/ini_text.h"
#include "win/last_error.h"
#include "win/machine.h"

namespace win {

namespace {

// A name holding a backslash, slash or colon is used as given; any other lands in the Windows
// folder, e.g. "WIN.INI" becomes that folder plus "\WIN.INI".
std::string ProfilePath(const char* fileName) {
  std::string name = fileName;
  if (name.find_first_of("\\/:") != std::string::npos) return name;
  return CurrentMachine().GetProfile().folders.windows + "\\" + name;
}

// Appends 64 KiB chunks until ReadFile reports zero bytes; a read error returns false with the
// text read so far.
bool ReadWhole(HANDLE h, std::string& text) {
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) return false;
    if (got == 0) return true;
    text.append(buffer, got);
  }
}

// The file's text; an empty text when it does not exist.
bool Load(const char* fileName, IniText& ini) {
  std::string path = ProfilePath(fileName), text;
  HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        0, nullptr);
  // A missing file counts as an empty one, so reads give defaults and a write creates the file;
  // any other open error fails the call.
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool ok = ReadWhole(h, text);
  CloseHandle(h);
  ini.Parse(text);
  return ok;
}

// Worked truncation: size 8, items "ab" and "cdef": "ab\0" takes 3 bytes, "cdef" would need 9, so
// "cde" is copied, bytes 6 and 7 are zeroed and 6 is returned.
DWORD CopyList(const std::vector<std::string>& items, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  DWORD at = 0;
  for (const std::string& item : items) {
    if (at + item.size() + 2 > size) {  // truncated: what fits, then two zeros
      size_t fits = size - 2 - at;
      std::memcpy(buffer + at, item.data(), fits);
      buffer[size - 2] = buffer[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + at, item.c_str(), item.size() + 1);
    at += static_cast<DWORD>(item.size() + 1);
  }
  buffer[at] = '\0';
  return at;
}

DWORD CopyText(const std::string& text, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // At most size - 1 characters fit before the zero: "hello" into size 4 gives "hel" and returns
  // 3.
  size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

}  // namespace

DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* fileName) {
  IniText ini;
  if (!fileName || !Load(fileName, ini)) return CopyText("", buffer, size);
  if (!section) return CopyList(ini.Sections(), buffer, size);
  if (!key) return CopyList(ini.Keys(section), buffer, size);
  std::string value;
  if (!ini.Read(section, key, value)) value = rtl::TrimRight(defaultValue ? defaultValue : "");
  return CopyText(value, buffer, size);
}

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
  char buffer[64];
  GetPrivateProfileString(section, key, "", buffer, sizeof buffer, fileName);
  // Windows reads the leading digits and ignores what follows them.
  const char* p = buffer;
  bool negative = *p == '-';
  if (negative) ++p;
  // No digit after the optional minus, including an empty or missing value, gives the default;
  // "12ab" gives 12 and "-7" becomes the UINT of -7.
  if (*p < '0' || *p > '9') return static_cast<UINT>(defaultValue);
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) v = v * 10 + (*p - '0');
  return static_cast<UINT>(negative ? -v : v);
}

DWORD GetPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* fileName) {
  IniText ini;
  if (!section || !fileName || !Load(fileName, ini)) return CopyList({}, buffer, size);
  return CopyList(ini.Pairs(section), buffer, size);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Without a section the call is only a flush, valid when key and value are also nullptr.
  if (!section) return key || value ? (SetLastError(ERROR_INVALID_PARAMETER), FALSE) : TRUE;
  // The whole file is written anew beside the old one, which it replaces in one
  // rename: a full drive or a kill never leaves the file cut short.
  IniText ini;
  if (!Load(fileName, ini)) return FALSE;
  if (!key)
    ini.EraseSection(section);
  else if (!value)
    ini.DeleteKey(section, key);
  else
    ini.Write(section, key, value);
  return ReplaceFileText(ProfilePath(fileName).c_str(), ini.Text());
}

}  // namespace win
