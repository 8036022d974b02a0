/*
 * Collects what Windows will do to files at its next start into TPendingOperation lists from two
 * sources. One is the rename section of WININIT.INI, read through an INI-file object. The other is
 * the PendingFileRenameOperations multi-string value under the Session Manager key, split at its
 * zeros and paired. PendingRenamePaths joins both lists, WININIT.INI's first, and keeps only the
 * moves.
 */
#include "uninstaller/routines_PendingOperations.h"

#include "rtl/strings.h"
#include "support/routines_API.h"
#include "support/routines_Strings.h"
#include "vcl/ini_files.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"
#include "win/registry.h"

namespace uninstaller {

namespace {

constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingValue = "PendingFileRenameOperations";
constexpr const char* kNtPrefix = "\\??\\";

// A path shorter than the prefix compares unequal and comes back unchanged.
AnsiString WithoutNtPrefix(const AnsiString& path) {
  return path.compare(0, 4, kNtPrefix) == 0 ? path.substr(4) : path;
}

AnsiString ReadPendingValue() {
  win::HKEY key = nullptr;
  if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, kSessionManager, 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
    return {};
  win::DWORD type = 0, size = 0;
  AnsiString data;
  // The first query only asks for the size; a missing key, a value of another type or a failed
  // second query all give an empty text.
  if (win::RegQueryValueEx(key, kPendingValue, nullptr, &type, nullptr, &size) == win::ERROR_SUCCESS &&
      type == win::REG_MULTI_SZ) {
    data.resize(size);
    if (win::RegQueryValueEx(key, kPendingValue, nullptr, nullptr, reinterpret_cast<win::BYTE*>(data.data()),
                             &size) != win::ERROR_SUCCESS)
      size = 0;
    // Cuts the buffer to the bytes the second query reported, or to nothing when that query
    // failed.
    data.resize(size);
  }
  win::RegCloseKey(key);
  return data;
}

}  // namespace

std::vector<TPendingOperation> WininitOperations() {
  std::vector<TPendingOperation> operations;
  const AnsiString fileName = support::AddTrailingBackslash(support::GetWindowsDir()) + "WININIT.INI";
  if (!vcl::FileExists(fileName)) return operations;
  vcl::Owned<vcl::TIniFile> ini(vcl::TIniFile::Create(fileName));
  vcl::Owned<vcl::TStringList> lines(vcl::TStringList::Create());
  ini->ReadSectionValues("rename", lines.get());
  for (int i = 0; i < lines->Count(); ++i) {
    const AnsiString& line = lines->Strings(i);
    const size_t equals = line.find('=');
    if (equals == AnsiString::npos) continue;
    const AnsiString target = rtl::Trim(line.substr(0, equals));
    // The part after '=' is the source; a target of NUL, in any case, becomes empty and marks a
    // deletion, so "NUL=C:\OLD.DLL" deletes C:\OLD.DLL.
    operations.push_back({rtl::Trim(line.substr(equals + 1)), rtl::SameText(target, "NUL") ? AnsiString() : target});
  }
  return operations;
}

std::vector<TPendingOperation> PendingFileOperations() {
  // Pairs of zero-ended paths; a target beginning with "!" replaces what is there.
  const AnsiString data = ReadPendingValue();
  std::vector<AnsiString> items;
  // With "a\0b\0\0" the items are a, b and an empty one left by the closing zero.
  for (size_t start = 0; start < data.size();) {
    size_t end = data.find('\0', start);
    if (end == AnsiString::npos) end = data.size();
    items.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  std::vector<TPendingOperation> operations;
  // Items are taken two at a time, source then target; an odd last item, such as that empty one,
  // is dropped.
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    const AnsiString& target = items[i + 1];
    const bool replacing = target.rfind('!', 0) == 0;
    operations.push_back({WithoutNtPrefix(items[i]), WithoutNtPrefix(replacing ? target.substr(1) : target)});
  }
  return operations;
}

std::vector<AnsiString> PendingRenamePaths() {
  std::vector<AnsiString> paths;
  for (const auto& operations : {WininitOperations(), PendingFileOperations()})
    for (const TPendingOperation& operation : operations)
      if (!operation.Target.empty()) {
        paths.push_back(operation.Source);
        paths.push_back(operation.Target);
      }
  return paths;
}

}  // namespace uninstaller
