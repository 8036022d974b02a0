#include "engine/routines_UninstallRecord.h"

#include <functional>
#include <map>
#include <set>
#include <utility>

#include "engine/cmp_TInstall.h"
#include "rtl/strings.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "win/machine_db.h"

namespace engine {

namespace {

// Subkeys of the sequence tried for one path before the record is given up.
constexpr int kFilesSubkeyTries = 100;

AnsiString FilesSubkey(const AnsiString& recordKey, int i) {
  return support::AddTrailingBackslash(recordKey) + "Files" + (i == 0 ? AnsiString() : rtl::IntToStr(i));
}

// The count an install run last wrote: the run adds a path for every file, and
// reading the count back each time cost a lookup of the key.
struct KeptCount {
  AnsiString recordKey;
  int subkey = -1, entries = 0;
  support::KeptReadStamp stamp;
};
thread_local KeptCount kept;

// The values this process added since the current install run began: by record key,
// each one's subkey and number.
thread_local std::map<AnsiString, std::set<std::pair<int, int>>> addedInRun;

void MarkAdded(const UninstallFilesEntry& entry) { addedInRun[entry.recordKey].insert({entry.subkey, entry.number}); }

bool AddOne(UninstallFilesEntry& entry) {
  const support::KeptReadStamp stamp = support::KeptReadStampOf("Entries");
  const bool known = stamp.run != 0 && kept.stamp == stamp && kept.recordKey == entry.recordKey;
  for (int i = 0; i < kFilesSubkeyTries; ++i) {
    AnsiString sub = FilesSubkey(entry.recordKey, i);
    int n = 0;
    try {
      n = known && i == kept.subkey
              ? kept.entries + 1
              : rtl::StrToInt(support::RegReadString(support::hkLocalMachine, sub, "Entries", "0")) + 1;
      support::RegWriteStrings(support::hkLocalMachine, sub,
                               {{"File" + rtl::IntToStr(n), entry.path}, {"Entries", rtl::IntToStr(n)}});
    } catch (const rtl::Exception&) {
      continue;  // the next subkey of the sequence takes the path
    }
    kept = {entry.recordKey, i, n, support::KeptReadStampOf("Entries")};
    entry.subkey = i;
    entry.number = n;
    return true;
  }
  return false;
}

// Calls visit for each value the sequence lists, with its place.
void VisitUninstallFiles(const AnsiString& recordKey, const std::function<void(const UninstallFilesEntry&)>& visit) {
  for (int i = 0; i < kFilesSubkeyTries; ++i) {
    const AnsiString sub = FilesSubkey(recordKey, i);
    int count = 0;
    try {
      AnsiString entries = support::RegReadString(support::hkLocalMachine, sub, "Entries", "");
      if (entries.empty()) break;
      if (!rtl::TryStrToInt(entries, count)) continue;  // the writers went on to the next subkey
      for (int n = 1; n <= count; ++n) {
        AnsiString path = support::RegReadString(support::hkLocalMachine, sub, "File" + rtl::IntToStr(n), "");
        if (!path.empty()) visit({recordKey, path, i, n});
      }
    } catch (const rtl::Exception&) {  // a value that is not text lists nothing
    }
  }
}

}  // namespace

bool AddToUninstallFiles(const AnsiString& recordKey, const AnsiString& path) {
  UninstallFilesEntry entry{recordKey, path};
  if (!AddOne(entry)) return false;
  MarkAdded(entry);
  return true;
}

bool AddToUninstallFiles(std::vector<UninstallFilesEntry>& entries) {
  try {
    win::DbTransaction together;
    for (UninstallFilesEntry& entry : entries)
      if (!AddOne(entry)) throw rtl::Exception("not recorded");
    together.Commit();
  } catch (const rtl::Exception&) {
    // Rolled back: the count kept is as it was, and no value was taken.
    kept = {};
    return false;
  }
  for (const UninstallFilesEntry& entry : entries) MarkAdded(entry);
  return true;
}

void RewriteUninstallFile(const UninstallFilesEntry& entry) {
  support::RegWriteString(support::hkLocalMachine, FilesSubkey(entry.recordKey, entry.subkey),
                          "File" + rtl::IntToStr(entry.number), entry.path);
}

void RemoveUninstallFile(const UninstallFilesEntry& entry) {
  try {
    vcl::Owned<support::TvornRegistry> registry = support::NewRegistry();
    if (registry->OpenKey(FilesSubkey(entry.recordKey, entry.subkey), false))
      registry->DeleteValue("File" + rtl::IntToStr(entry.number));
  } catch (const rtl::Exception&) {
    // the value names a file that was not written: the uninstaller passes over it
  }
}

std::vector<AnsiString> UninstallFiles(const AnsiString& recordKey) {
  std::vector<AnsiString> paths;
  VisitUninstallFiles(recordKey, [&](const UninstallFilesEntry& entry) { paths.push_back(entry.path); });
  return paths;
}

AnsiString UninstallRecordKey() { return kUninstallKey + rtl::Trim(TheInstall->Information()->ProductName); }

void StartUninstallRecordRun() { addedInRun.clear(); }

std::vector<AnsiString> UninstallFilesOfEarlierRuns(const AnsiString& recordKey) {
  std::vector<AnsiString> paths;
  VisitUninstallFiles(recordKey, [&](const UninstallFilesEntry& entry) {
    const auto added = addedInRun.find(entry.recordKey);
    if (added == addedInRun.end() || !added->second.contains({entry.subkey, entry.number}))
      paths.push_back(entry.path);
  });
  return paths;
}

}  // namespace engine
