#include "uninstaller/routines_INIFiles.h"

#include "rtl/format.h"
#include "rtl/strings.h"
#include "support/routines_API.h"
#include "support/routines_Strings.h"
#include "uninstaller/routines_PendingOperations.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"

namespace uninstaller {

namespace {

// Adds "Nul=" and the short path to WININIT.INI's [RENAME] section, directly below
// its header or at its end, unless the section holds it (a killed run's line: a second
// would fail at the restart); false when the file cannot be saved.
bool AddWininitDeletion(const AnsiString& path, bool atSectionEnd) {
  AnsiString fileName = support::AddTrailingBackslash(support::GetWindowsDir()) + "WININIT.INI";
  vcl::Owned<vcl::TStringList> lines(vcl::TStringList::Create());
  if (vcl::FileExists(fileName))
    lines->SetText(vcl::ReadWholeFile(fileName));
  else
    lines->Add("[RENAME]");
  int header = -1;
  for (int i = 0; i < lines->Count() && header < 0; ++i)
    if (rtl::AnsiCompareText(lines->Strings(i), "[RENAME]") == 0) header = i;
  if (header < 0) header = lines->Add("[RENAME]");
  const AnsiString line = "Nul=" + support::ShortPathOf(path);
  int end = header + 1;
  for (; end < lines->Count() && rtl::Trim(lines->Strings(end)).rfind('[', 0) != 0; ++end)
    if (rtl::AnsiCompareText(rtl::Trim(lines->Strings(end)), line) == 0) return true;
  lines->Insert(atSectionEnd ? end : header + 1, line);
  // Other programs' pending lines are in the file: it is replaced whole or not at all.
  return win::ReplaceFileText(fileName.c_str(), lines->Text());
}

// Whether the deletion of path at the restart is recorded (a killed run's: a second
// would fail at the restart).
bool DeletionPending(const AnsiString& path) {
  for (const TPendingOperation& operation : PendingFileOperations())
    if (operation.Target.empty() && rtl::AnsiCompareText(operation.Source, path) == 0) return true;
  return false;
}

bool ScheduleDeletion(const AnsiString& path, bool atSectionEnd) {
  if (support::GetWindowsKind() != 1)
    return DeletionPending(path) ||
           win::MoveFileEx(path.c_str(), nullptr, win::MOVEFILE_DELAY_UNTIL_REBOOT | win::MOVEFILE_REPLACE_EXISTING);
  return AddWininitDeletion(path, atSectionEnd);
}

}  // namespace

namespace {

// One line of an INI file with its line end.
struct IniLine {
  AnsiString text;
  bool blank() const { return rtl::Trim(text).empty(); }
  // The section name when the line is a section header.
  bool Header(AnsiString& section) const {
    AnsiString trimmed = rtl::Trim(text);
    if (trimmed.empty() || trimmed[0] != '[') return false;
    size_t end = trimmed.find(']');
    section = rtl::Trim(trimmed.substr(1, end == AnsiString::npos ? AnsiString::npos : end - 1));
    return true;
  }
  // The entry name when the line is an entry.
  bool Entry(AnsiString& name) const {
    AnsiString content = text.substr(0, text.find_first_of("\r\n"));
    size_t equals = content.find('=');
    if (equals == AnsiString::npos) return false;
    name = rtl::Trim(content.substr(0, equals));
    return true;
  }
};

std::vector<IniLine> SplitLines(const AnsiString& text) {
  std::vector<IniLine> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    end = end == AnsiString::npos ? text.size() : end + 1;
    lines.push_back({text.substr(start, end - start)});
    start = end;
  }
  return lines;
}

const TIniSectionEntries* FindSection(const std::vector<TIniSectionEntries>& sections, const AnsiString& name) {
  for (const TIniSectionEntries& s : sections)
    if (rtl::AnsiCompareText(s.Section, name) == 0) return &s;
  return nullptr;
}

bool Listed(const std::vector<AnsiString>& names, const AnsiString& name) {
  for (const AnsiString& n : names)
    if (rtl::AnsiCompareText(n, name) == 0) return true;
  return false;
}

}  // namespace

void RemoveIniFileEntries(const AnsiString& fileName, const std::vector<TIniSectionEntries>& sections) {
  std::vector<IniLine> lines = SplitLines(vcl::ReadWholeFile(fileName));
  AnsiString kept;
  bool changed = false;
  for (size_t i = 0; i < lines.size();) {
    AnsiString section;
    const TIniSectionEntries* entries = lines[i].Header(section) ? FindSection(sections, section) : nullptr;
    if (!entries) {
      kept += lines[i++].text;
      continue;
    }
    // A section with entries to remove: its lines up to the next header.
    AnsiString header = lines[i++].text, body;
    bool removed = false, filled = false;
    for (; i < lines.size() && !lines[i].Header(section); ++i) {
      AnsiString name;
      if (lines[i].Entry(name) && Listed(entries->Names, name)) {
        removed = true;
        continue;
      }
      filled = filled || !lines[i].blank();
      body += lines[i].text;
    }
    if (!removed || filled) kept += header + body;
    changed = changed || removed;
  }
  if (changed && !win::ReplaceFileText(fileName.c_str(), kept))
    throw rtl::EWriteError(rtl::Format("The entries could not be removed from %s: the file stays as it was", {fileName}));
}

bool DeleteFileAtReboot(const AnsiString& path) { return ScheduleDeletion(path, false); }

bool RemoveDirectoryAtReboot(const AnsiString& path) { return ScheduleDeletion(path, true); }

}  // namespace uninstaller
