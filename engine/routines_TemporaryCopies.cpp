/*
 * Finds the loader's leftover folders in the temporary folder and deletes each one that passes
 * three checks in turn. Its marker file must exist, every file below it must open without sharing,
 * and no RunOnce command or install-record Path or SelfExtract value may contain its path.
 * NamingTexts gathers those registry texts, and Named compares them case-insensitively against the
 * folder's long and short forms. InUse walks the folder tree recursively.
 */
#include "engine/routines_TemporaryCopies.h"

#include <vector>

#include "engine/cmp_TInstall.h"
#include "support/cmp_TVornRegistry.h"
#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"
#include "win/files.h"

namespace engine {

namespace {

// The texts that may name a file of a temporary copy: the RunOnce commands and the
// install records' program and setup file.
std::vector<AnsiString> NamingTexts() {
  std::vector<AnsiString> texts;
  vcl::Owned<support::TvornRegistry> registry = support::NewRegistry();
  vcl::Owned<vcl::TStringList> names(vcl::TStringList::Create());
  // Only string and expandable-string values are taken; values of other types are passed over.
  if (registry->OpenKeyReadOnly(kRunOnceKey)) {
    registry->GetValueNames(names.get());
    for (int i = 0; i < names->Count(); ++i)
      if (registry->GetDataType(names->Get(i)) == vcl::rdString ||
          registry->GetDataType(names->Get(i)) == vcl::rdExpandString)
        texts.push_back(registry->ReadString(names->Get(i)));
    registry->CloseKey();
  }
  if (registry->OpenKeyReadOnly(kInstallRecordsKey)) {
    // The subkey names are read and the key closed first, because the same registry object then
    // opens each record in turn; a record that cannot be opened is skipped.
    registry->GetKeyNames(names.get());
    registry->CloseKey();
    for (int i = 0; i < names->Count(); ++i) {
      if (!registry->OpenKeyReadOnly(AnsiString(kInstallRecordsKey) + "\\" + names->Get(i))) continue;
      for (const char* value : {"Path", "SelfExtract"})
        if (registry->ValueExists(value)) texts.push_back(registry->ReadString(value));
      registry->CloseKey();
    }
  }
  return texts;
}

// Whether one of the texts names a file below dir, by its long or its short path.
bool Named(const AnsiString& dir, const std::vector<AnsiString>& texts) {
  // Both prefixes end in a backslash, so a folder C:\TEMP\TLD1 does not match a text naming
  // C:\TEMP\TLD12\x.
  const AnsiString prefixes[] = {rtl::AnsiUpperCase(support::AddTrailingBackslash(dir)),
                                 rtl::AnsiUpperCase(support::AddTrailingBackslash(support::ShortPathOf(dir)))};
  for (const AnsiString& text : texts) {
    const AnsiString upper = rtl::AnsiUpperCase(text);
    for (const AnsiString& prefix : prefixes)
      if (upper.find(prefix) != AnsiString::npos) return true;
  }
  return false;
}

// Whether a file below dir is open or a running program's: an open that shares
// nothing fails then.
bool InUse(const AnsiString& dir) {
  const AnsiString prefix = support::AddTrailingBackslash(dir);
  vcl::TSearchRec found;
  bool used = false;
  // The loop condition tests used, so the walk stops at the first file in use, including one found
  // in a subfolder.
  for (int more = vcl::FindFirst(prefix + "*", vcl::faAnyFile, found); more == 0 && !used;
       more = vcl::FindNext(found)) {
    if (found.Name == "." || found.Name == "..") continue;
    if (found.Attr & vcl::faDirectory) {
      used = InUse(prefix + found.Name);
      continue;
    }
    const win::HANDLE h = vcl::FileOpen(prefix + found.Name, vcl::fmOpenRead | vcl::fmShareExclusive);
    // Any failure to open without sharing counts as in use, whatever its cause.
    if (h == win::INVALID_HANDLE_VALUE) used = true;
    else vcl::FileClose(h);
  }
  vcl::FindClose(found);
  return used;
}

}  // namespace

bool RemoveLeftCopy(const AnsiString& dir) {
  try {
    // Without the marker file the folder is not taken as the loader's and is left alone.
    if (!vcl::FileExists(support::AddTrailingBackslash(dir) + kLoaderMarkerFile)) return false;
    // Short-circuiting means the registry is read only for folders that no process holds.
    if (InUse(dir) || Named(dir, NamingTexts())) return false;
    return support::DeleteFolderTree(dir);
  } catch (const rtl::Exception&) {
    return false;  // the folder stays for a later run
  }
}

void RemoveLeftCopies() {
  char temp[win::MAX_PATH + 1] = {};
  // GetTempPath returns 0 on failure, and then nothing is searched.
  if (win::GetTempPath(sizeof temp, temp) == 0) return;
  const AnsiString prefix = support::AddTrailingBackslash(temp);
  // Names are collected and the search closed before any deletion, so removals do not disturb the
  // listing being walked.
  std::vector<AnsiString> folders;
  vcl::TSearchRec found;
  for (int more = vcl::FindFirst(prefix + kLoaderFolderPrefix + "*", vcl::faDirectory, found); more == 0;
       more = vcl::FindNext(found))
    if (found.Attr & vcl::faDirectory) folders.push_back(prefix + found.Name);
  vcl::FindClose(found);
  // Results are ignored; a folder that stays is tried again by a later run.
  for (const AnsiString& folder : folders) RemoveLeftCopy(folder);
}

}  // namespace engine
