#include "engine/routines_UninstallRecord.h"

#include "rtl/strings.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"

namespace engine {

namespace {

// Subkeys of the sequence tried for one path before the record is given up.
constexpr int kFilesSubkeyTries = 100;

}  // namespace

bool AddToUninstallFiles(const AnsiString& recordKey, const AnsiString& path) {
  const AnsiString base = support::AddTrailingBackslash(recordKey);
  for (int i = 0; i < kFilesSubkeyTries; ++i) {
    AnsiString sub = base + "Files" + (i == 0 ? AnsiString() : rtl::IntToStr(i));
    int n = 0;
    try {
      n = rtl::StrToInt(support::RegReadString(support::hkLocalMachine, sub, "Entries", "0")) + 1;
      support::RegWriteString(support::hkLocalMachine, sub, "File" + rtl::IntToStr(n), path);
    } catch (const rtl::Exception&) {
      continue;  // the next subkey of the sequence takes the path
    }
    support::RegWriteString(support::hkLocalMachine, sub, "Entries", rtl::IntToStr(n));
    return true;
  }
  return false;
}

}  // namespace engine
