/*
 * Maps each removable drive to a numbered folder under its media root, and keeps the chosen number
 * per drive letter in the removable_media table, so that other processes see the same medium.
 * InsertMedium checks its input, creates the folder, records the number, drops the drive's rows in
 * drive_usage and then remaps the drive. LoadInsertedMedia and FollowInsertedMedium read the
 * recorded number back and remap. Every remap but the start-up load is followed by
 * ForgetResolvedPaths, so no cached path points into the previous medium's folder.
 */
#include "win/removable_media.h"

#include <filesystem>

#include "win/disk_space.h"
#include "win/last_error.h"
#include "win/machine_db.h"
#include "win/paths.h"

namespace win {

namespace {

// For a mediaRoot of "/media/a" and medium 2 this gives "/media/a/2".
std::string MediumRoot(const Drive& drive, int medium) { return drive.mediaRoot + "/" + std::to_string(medium); }

int RecordedMedium(sqlite3* db, char letter) {
  DbStatement q(db, "SELECT medium FROM removable_media WHERE letter = ?");
  q.Bind(1, std::string(1, letter));
  // A letter with no row yet holds medium 1, so a drive that was never given a medium maps to its
  // first one.
  return q.Step() ? static_cast<int>(q.Int(0)) : 1;
}

// The removable drive of the letter, or null.
const Drive* FindRemovableDrive(char letter) {
  const Drive* d = CurrentMachine().FindDrive(letter);
  return d && !d->mediaRoot.empty() ? d : nullptr;
}

// The removable drive that drive names ("A:"), or null.
const Drive* FindRemovableDrive(const std::string& drive) {
  return drive.empty() ? nullptr : FindRemovableDrive(drive[0]);
}

// Maps the drive to the medium the database records.
void MapRecordedMedium(Machine& machine, const Drive& drive) {
  const std::string root = MediumRoot(drive, RecordedMedium(machine.Db(), drive.letter));
  std::error_code ec;
  // Creating the folder lets a medium never used before appear as a blank one.
  std::filesystem::create_directories(root, ec);
  machine.SetDriveRoot(drive.letter, root);
}

}  // namespace

bool InsertMedium(const std::string& drive, int medium) {
  Machine& machine = CurrentMachine();
  const Drive* d = FindRemovableDrive(drive);
  // A medium of 0 or below is refused before anything is created or recorded.
  if (!d || medium < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const std::string root = MediumRoot(*d, medium);
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // The letter is the primary key, so INSERT OR REPLACE leaves exactly one row per drive.
  DbStatement(machine.Db(), "INSERT OR REPLACE INTO removable_media(letter, medium) VALUES(?, ?)")
      .Bind(1, std::string(1, d->letter))
      .Bind(2, medium)
      .Run();
  // Another medium holds other files: what was resolved and counted goes.
  DbStatement(machine.Db(), "DELETE FROM drive_usage WHERE letter = ?").Bind(1, std::string(1, d->letter)).Run();
  machine.SetDriveRoot(d->letter, root);
  ForgetResolvedPaths();
  return true;
}

bool IsRemovableDrive(char letter) { return FindRemovableDrive(letter) != nullptr; }

int InsertedMedium(char letter) {
  const Drive* d = FindRemovableDrive(letter);
  return d ? RecordedMedium(CurrentMachine().Db(), d->letter) : 0;
}

void LoadInsertedMedia(Machine& machine) {
  for (const Drive& d : machine.GetProfile().drives)
    if (!d.mediaRoot.empty()) MapRecordedMedium(machine, d);
}

void FollowInsertedMedium(const std::string& drive) {
  const Drive* d = FindRemovableDrive(drive);
  if (!d) return;
  MapRecordedMedium(CurrentMachine(), *d);
  ForgetResolvedPaths();
}

void RegisterRemovableMediaSchema() {
  RegisterSchema("removable_media",
                 {"CREATE TABLE removable_media(letter TEXT PRIMARY KEY, medium INTEGER NOT NULL)"});
}

}  // namespace win
