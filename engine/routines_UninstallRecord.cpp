#include "engine/routines_UninstallRecord.h"

#include "rtl/strings.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"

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

}  // namespace

bool AddToUninstallFiles(const AnsiString& recordKey, const AnsiString& path) {
  thread_local KeptCount kept;
  const support::KeptReadStamp stamp = support::KeptReadStampOf("Entries");
  const bool known = stamp.run != 0 && kept.stamp == stamp && kept.recordKey == recordKey;
  for (int i = 0; i < kFilesSubkeyTries; ++i) {
    AnsiString sub = FilesSubkey(recordKey, i);
    int n = 0;
    try {
      n = known && i == kept.subkey
              ? kept.entries + 1
              : rtl::StrToInt(support::RegReadString(support::hkLocalMachine, sub, "Entries", "0")) + 1;
      support::RegWriteStrings(support::hkLocalMachine, sub,
                               {{"File" + rtl::IntToStr(n), path}, {"Entries", rtl::IntToStr(n)}});
    } catch (const rtl::Exception&) {
      continue;  // the next subkey of the sequence takes the path
    }
    kept = {recordKey, i, n, support::KeptReadStampOf("Entries")};
    return true;
  }
  return false;
}

std::vector<AnsiString> UninstallFiles(const AnsiString& recordKey) {
  std::vector<AnsiString> paths;
  for (int i = 0; i < kFilesSubkeyTries; ++i) {
    const AnsiString sub = FilesSubkey(recordKey, i);
    int count = 0;
    try {
      AnsiString entries = support::RegReadString(support::hkLocalMachine, sub, "Entries", "");
      if (entries.empty()) break;
      if (!rtl::TryStrToInt(entries, count)) continue;  // the writers went on to the next subkey
      for (int n = 1; n <= count; ++n) {
        AnsiString path = support::RegReadString(support::hkLocalMachine, sub, "File" + rtl::IntToStr(n), "");
        if (!path.empty()) paths.push_back(path);
      }
    } catch (const rtl::Exception&) {  // a value that is not text lists nothing
    }
  }
  return paths;
}

}  // namespace engine
