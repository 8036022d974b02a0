// The "Files" sequence of the uninstall record (Files, Files1, Files2, ...), which
// lists the installed files and shortcut files for the uninstaller.
#pragma once
#include <vector>

#include "rtl/strings.h"

namespace engine {

using rtl::AnsiString;

// One File value of the sequence: its path and where it stands.
struct UninstallFilesEntry {
  AnsiString recordKey, path;
  int subkey = -1;  // 0 for "Files", n for "Files" followed by n
  int number = 0;   // the n of its "File" n
};

// Adds path as the next File value of the first subkey of the sequence whose count is
// a number and that takes the value, and writes that subkey's new count. False when
// none of the first hundred subkeys takes it.
bool AddToUninstallFiles(const AnsiString& recordKey, const AnsiString& path);
// Adds the entries' paths in their order as above, all in one transaction, and sets
// where each stands; false, with none added, when one is not taken.
bool AddToUninstallFiles(std::vector<UninstallFilesEntry>& entries);
// Writes the entry's path again into its own value; raises EIRCannotWriteValue.
void RewriteUninstallFile(const UninstallFilesEntry& entry);
// Deletes the entry's value; its number stays used, so the count is left as it is.
void RemoveUninstallFile(const UninstallFilesEntry& entry);
// The paths the sequence lists, subkey by subkey up to the first without a count.
std::vector<AnsiString> UninstallFiles(const AnsiString& recordKey);

// The record key of the install driver's product; the driver must exist.
AnsiString UninstallRecordKey();

// An install run begins: what this process adds from now on is the run's own.
void StartUninstallRecordRun();
// The paths the sequence lists, but for those this process added in the current run.
std::vector<AnsiString> UninstallFilesOfEarlierRuns(const AnsiString& recordKey);

}  // namespace engine
