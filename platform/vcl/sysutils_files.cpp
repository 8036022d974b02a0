/*
 * Wraps Win32 file access: opening and creating handles, reading, writing and seeking (where -1
 * means failure), DOS-packed file ages converted through local time, attributes, existence checks
 * and creating nested directories. Path-splitting helpers locate separators with LastDelimiter,
 * which skips trail bytes on double-byte code pages. FindFirst fills a TSearchRec with a handle,
 * an exclude mask and the find data. FindNext continues from that record, and FindClose releases
 * it after a successful FindFirst. Most functions report failure by their return value;
 * RaiseLastWin32Error is the one that throws.
 */
#include "vcl/sysutils_files.h"

#include <algorithm>

#include "rtl/settings.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/paths.h"

namespace vcl {

namespace {

win::DWORD AccessOf(uint16_t mode) {
  static const win::DWORD access[] = {win::GENERIC_READ, win::GENERIC_WRITE, win::GENERIC_READ | win::GENERIC_WRITE};
  // The low two bits choose the access: 0 reads, 1 writes, and 2 does both; 3 is clamped to 2.
  return access[std::min(mode & 3, 2)];
}

win::DWORD ShareOf(uint16_t mode) {
  static const win::DWORD share[] = {0, 0, win::FILE_SHARE_READ, win::FILE_SHARE_WRITE,
                                     win::FILE_SHARE_READ | win::FILE_SHARE_WRITE};
  // Bits 4 to 7 pick the sharing. For example, 0x20 gives index 2, read sharing; 0x40 and above
  // shares both; 0x00 and 0x10 share nothing.
  return share[std::min((mode & 0xF0) >> 4, 4)];
}

int AgeOf(const win::FILETIME& utc) {
  win::FILETIME local;
  win::WORD date, time;
  // The write time is first shifted to local time; a time outside the DOS range gives -1.
  if (!win::FileTimeToLocalFileTime(&utc, &local) || !win::FileTimeToDosDateTime(&local, &date, &time)) return -1;
  // The date goes in the high 16 bits and the time in the low 16: date 0x5A21 with time 0x6000
  // packs to 0x5A216000.
  return static_cast<int>((static_cast<uint32_t>(date) << 16) | time);
}

// Fills f from its find data; false to skip an entry f does not ask for.
bool Matching(TSearchRec& f) {
  // ExcludeAttr holds the special attributes FindFirst was not asked for; any entry with one is
  // skipped.
  if (static_cast<int>(f.FindData.dwFileAttributes) & f.ExcludeAttr) return false;
  f.Time = AgeOf(f.FindData.ftLastWriteTime);
  f.Size = (static_cast<int64_t>(f.FindData.nFileSizeHigh) << 32) | f.FindData.nFileSizeLow;
  f.Attr = static_cast<int>(f.FindData.dwFileAttributes & ~win::FILE_ATTRIBUTE_NORMAL);
  f.Name = f.FindData.cFileName;
  return true;
}

// Moves to the next entry that matches; 0 or the error code.
int FindMatching(TSearchRec& f, bool advance) {
  for (;;) {
    // The first pass, with advance false, checks the entry FindFirstFile already loaded. When no
    // entries remain, the last error is returned.
    if (advance && !win::FindNextFile(f.FindHandle, &f.FindData)) return static_cast<int>(win::GetLastError());
    advance = true;
    if (Matching(f)) return 0;
  }
}

}  // namespace

void RaiseLastWin32Error() {
  win::DWORD code = win::GetLastError();
  // The text joins the numeric code and the system's message for it, and the code is also kept in
  // the exception.
  throw rtl::EOSError("System Error.  Code: " + std::to_string(code) + ".\r\n" + win::SysErrorMessage(code), code);
}

win::HANDLE FileOpen(const AnsiString& fileName, uint16_t mode) {
  return win::CreateFile(fileName.c_str(), AccessOf(mode), ShareOf(mode), nullptr, win::OPEN_EXISTING,
                         win::FILE_ATTRIBUTE_NORMAL, nullptr);
}

win::HANDLE FileCreate(const AnsiString& fileName) {
  return win::CreateFile(fileName.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 0, nullptr, win::CREATE_ALWAYS,
                         win::FILE_ATTRIBUTE_NORMAL, nullptr);
}

void FileClose(win::HANDLE handle) { win::CloseHandle(handle); }

int FileRead(win::HANDLE handle, void* buffer, int count) {
  win::DWORD done = 0;
  if (!win::ReadFile(handle, buffer, static_cast<win::DWORD>(count), &done, nullptr)) return -1;
  return static_cast<int>(done);
}

int FileWrite(win::HANDLE handle, const void* buffer, int count) {
  win::DWORD done = 0;
  // A failed write that still moved some bytes returns that partial count instead of -1.
  if (!win::WriteFile(handle, buffer, static_cast<win::DWORD>(count), &done, nullptr) && done == 0) return -1;
  return static_cast<int>(done);
}

int64_t FileSeek(win::HANDLE handle, int64_t offset, int origin) {
  win::LONG high = static_cast<win::LONG>(offset >> 32);
  // The low part returned can equal INVALID_SET_FILE_POINTER on success, so the last error is
  // cleared first and only a fresh error counts as failure.
  win::SetLastError(win::ERROR_SUCCESS);
  win::DWORD low = win::SetFilePointer(handle, static_cast<win::LONG>(offset & 0xFFFFFFFF), &high,
                                       static_cast<win::DWORD>(origin));
  if (low == win::INVALID_SET_FILE_POINTER && win::GetLastError() != win::ERROR_SUCCESS) return -1;
  // SetFilePointer writes the high half of the new position back into high.
  return (static_cast<int64_t>(high) << 32) | low;
}

int FileAge(const AnsiString& fileName) {
  // A plain name is the entry it names: asked for directly, without a search of its
  // folder, with the same answers (a missing entry, a directory, one that cannot be
  // opened for its times, or a name ending in a separator has no age).
  if (fileName.find_first_of("*?") == AnsiString::npos) {
    if (fileName.empty() || win::EndsWithSeparator(fileName)) return -1;
    if (win::GetEntryKind(fileName.c_str()) != win::EntryKind::File) return -1;
    // Access 0 with all share flags asks only for the times and does not block other openers.
    const win::HANDLE h = win::CreateFile(fileName.c_str(), 0,
                                          win::FILE_SHARE_READ | win::FILE_SHARE_WRITE | win::FILE_SHARE_DELETE,
                                          nullptr, win::OPEN_EXISTING, 0, nullptr);
    if (h == win::INVALID_HANDLE_VALUE) return -1;
    const int age = FileGetDate(h);
    win::CloseHandle(h);
    return age;
  }
  win::WIN32_FIND_DATA data;
  // With wildcards, only the first match is used, and the search handle is closed at once.
  win::HANDLE h = win::FindFirstFile(fileName.c_str(), &data);
  if (h == win::INVALID_HANDLE_VALUE) return -1;
  win::FindClose(h);
  if (data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) return -1;
  return AgeOf(data.ftLastWriteTime);
}

int FileGetDate(win::HANDLE handle) {
  win::FILETIME written;
  if (!win::GetFileTime(handle, nullptr, nullptr, &written)) return -1;
  return AgeOf(written);
}

int FileSetDate(win::HANDLE handle, int age) {
  win::FILETIME local, utc;
  // Unpacks the age as AgeOf packed it, converts local time to UTC and stamps the write time.
  // Returns 0 or the last error.
  if (win::DosDateTimeToFileTime(static_cast<win::WORD>(static_cast<uint32_t>(age) >> 16),
                                 static_cast<win::WORD>(age & 0xFFFF), &local) &&
      win::LocalFileTimeToFileTime(&local, &utc) && win::SetFileTime(handle, nullptr, nullptr, &utc))
    return 0;
  return static_cast<int>(win::GetLastError());
}

int FileGetAttr(const AnsiString& fileName) {
  win::DWORD attributes = win::GetFileAttributes(fileName.c_str());
  // A missing entry gives -1; otherwise the NORMAL bit is removed, as in the search records.
  if (attributes == win::INVALID_FILE_ATTRIBUTES) return -1;
  return static_cast<int>(attributes & ~win::FILE_ATTRIBUTE_NORMAL);
}

int FileSetAttr(const AnsiString& fileName, int attr) {
  return win::SetFileAttributes(fileName.c_str(), static_cast<win::DWORD>(attr)) ? 0
                                                                                 : static_cast<int>(win::GetLastError());
}

// Asked of the entry, not through its date: a file dated outside DOS's 1980–2107
// has no age and still exists. A name ending in a separator names no file.
bool FileExists(const AnsiString& fileName) {
  // LastDelimiter gives a 1-based position, so a value equal to the length means the name ends in
  // a separator.
  if (!fileName.empty() && LastDelimiter("\\/", fileName) == static_cast<int>(fileName.size())) return false;
  return win::GetEntryKind(fileName.c_str()) == win::EntryKind::File;
}

bool DirectoryExists(const AnsiString& name) { return win::GetEntryKind(name.c_str()) == win::EntryKind::Directory; }

bool ForceDirectories(AnsiString dir) {
  if (dir.empty()) throw rtl::Exception("Unable to create directory");
  // Creates each missing level from the outermost inward and stops at the first failure, keeping
  // the levels already made.
  for (const AnsiString& missing : MissingDirectories(dir))
    if (!CreateDir(missing)) return false;
  return true;
}

std::vector<AnsiString> MissingDirectories(AnsiString dir) {
  std::vector<AnsiString> missing;
  while (!dir.empty()) {
    // Drops one trailing backslash, but only when it is a real separator and not the trail byte of
    // a double-byte character.
    if (dir.back() == '\\' && LastDelimiter("\\", dir) == static_cast<int>(dir.size())) dir.pop_back();
    // Stops at a root-sized name such as "C:", at an existing folder, or when the parent is no
    // shorter. For "C:\a\b" with "C:\a" present, the result is just "C:\a\b".
    if (dir.size() < 3 || DirectoryExists(dir) || ExtractFilePath(dir) == dir) break;
    missing.insert(missing.begin(), dir);
    dir = ExtractFilePath(dir);
  }
  return missing;
}

bool CreateDir(const AnsiString& dir) { return win::CreateDirectory(dir.c_str(), nullptr); }
bool RemoveDir(const AnsiString& dir) { return win::RemoveDirectory(dir.c_str()); }
bool DeleteFile(const AnsiString& fileName) { return win::DeleteFile(fileName.c_str()); }
bool RenameFile(const AnsiString& oldName, const AnsiString& newName) {
  return win::MoveFile(oldName.c_str(), newName.c_str());
}

AnsiString GetCurrentDir() {
  char buffer[win::MAX_PATH];
  win::DWORD n = win::GetCurrentDirectory(sizeof buffer, buffer);
  // A result at or above the buffer size means the path did not fit, and an empty string is
  // returned.
  return n && n < sizeof buffer ? AnsiString(buffer, n) : AnsiString();
}

bool SetCurrentDir(const AnsiString& dir) { return win::SetCurrentDirectory(dir.c_str()); }

// Returns the 1-based position of the last delimiter, or 0 when there is none: "a\b" with "\"
// gives 2.
int LastDelimiter(const AnsiString& delimiters, const AnsiString& s) {
  // Without lead bytes every byte is a character: the last delimiter is found from the end.
  if (!rtl::IsDoubleByteCodePage(rtl::GetACP())) {
    const size_t found = s.find_last_of(delimiters);
    return found == AnsiString::npos ? 0 : static_cast<int>(found + 1);
  }
  int last = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (rtl::IsLeadByte(c) && i + 1 < s.size()) {
      ++i;  // the trail byte is never a delimiter
      continue;
    }
    if (delimiters.find(static_cast<char>(c)) != AnsiString::npos) last = static_cast<int>(i + 1);
  }
  return last;
}

AnsiString ExtractFilePath(const AnsiString& fileName) {
  // Keeps the trailing separator: "C:\dir\f" gives "C:\dir\".
  return fileName.substr(0, static_cast<size_t>(LastDelimiter("\\:", fileName)));
}

AnsiString ExtractFileDir(const AnsiString& fileName) {
  int i = LastDelimiter("\\:", fileName);
  // The "\\" goes unless what precedes it is a delimiter itself (not a trail byte 0x5C).
  if (i > 1 && fileName[i - 1] == '\\' && LastDelimiter("\\:", fileName.substr(0, static_cast<size_t>(i - 1))) != i - 1)
    --i;
  // "C:\dir\file" gives "C:\dir", but "C:\file" keeps "C:\" because the backslash follows the
  // drive colon.
  return fileName.substr(0, static_cast<size_t>(i));
}

AnsiString ExtractFileName(const AnsiString& fileName) {
  return fileName.substr(static_cast<size_t>(LastDelimiter("\\:", fileName)));
}

AnsiString ExtractFileExt(const AnsiString& fileName) {
  // Separators are searched too, so a dot in a folder name is not an extension: "a.b\c" has none.
  // The result includes the dot.
  int i = LastDelimiter(".\\:", fileName);
  return i > 0 && fileName[i - 1] == '.' ? fileName.substr(static_cast<size_t>(i - 1)) : AnsiString();
}

AnsiString ExtractFileDrive(const AnsiString& fileName) {
  if (fileName.size() >= 2 && fileName[1] == ':') return fileName.substr(0, 2);
  if (fileName.size() >= 2 && fileName[0] == '\\' && fileName[1] == '\\') {
    // "\\server\share": up to the backslash after the share name.
    size_t server = fileName.find('\\', 2);
    if (server == AnsiString::npos) return fileName;
    size_t share = fileName.find('\\', server + 1);
    // "\\server\share\x" gives "\\server\share"; without a separator after the share name, the
    // whole string is returned.
    return fileName.substr(0, share);
  }
  return "";
}

AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension) {
  int i = LastDelimiter(".\\:", fileName);
  // With no extension, i is set one past the end, so the whole name is kept.
  // ChangeFileExt("a.txt", ".bak") gives "a.bak".
  if (i == 0 || fileName[i - 1] != '.') i = static_cast<int>(fileName.size()) + 1;
  return fileName.substr(0, static_cast<size_t>(i - 1)) + extension;
}

AnsiString ExpandFileName(const AnsiString& fileName) {
  char buffer[win::MAX_PATH];
  char* filePart = nullptr;
  win::DWORD n = win::GetFullPathName(fileName.c_str(), sizeof buffer, buffer, &filePart);
  // As with GetCurrentDir, a path too long for the buffer gives an empty string.
  return n && n < sizeof buffer ? AnsiString(buffer, n) : AnsiString();
}

int FindFirst(const AnsiString& path, int attr, TSearchRec& f) {
  constexpr int faSpecial = faHidden | faSysFile | faVolumeID | faDirectory;
  // Plain files always match; hidden, system, volume and directory entries appear only when attr
  // asks for them.
  f.ExcludeAttr = ~attr & faSpecial;
  f.FindHandle = win::FindFirstFile(path.c_str(), &f.FindData);
  if (f.FindHandle == win::INVALID_HANDLE_VALUE) return static_cast<int>(win::GetLastError());
  int result = FindMatching(f, false);
  // When nothing matches, the handle is closed here, so a failed FindFirst leaves no open search.
  if (result != 0) FindClose(f);
  return result;
}

int FindNext(TSearchRec& f) { return FindMatching(f, true); }

void FindClose(TSearchRec& f) {
  // Resetting the handle means a second FindClose does nothing.
  if (f.FindHandle != win::INVALID_HANDLE_VALUE && f.FindHandle) win::FindClose(f.FindHandle);
  f.FindHandle = win::INVALID_HANDLE_VALUE;
}

}  // namespace vcl
