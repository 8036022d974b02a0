#include "win/removable_media.h"

#include <filesystem>

#include "win/disk_space.h"
#include "win/last_error.h"
#include "win/machine_db.h"
#include "win/paths.h"

namespace win {

namespace {

std::string MediumRoot(const Drive& drive, int medium) { return drive.mediaRoot + "/" + std::to_string(medium); }

int RecordedMedium(sqlite3* db, char letter) {
  DbStatement q(db, "SELECT medium FROM removable_media WHERE letter = ?");
  q.Bind(1, std::string(1, letter));
  return q.Step() ? static_cast<int>(q.Int(0)) : 1;
}

// Maps the drive to the medium the database records.
void MapRecordedMedium(Machine& machine, const Drive& drive) {
  const std::string root = MediumRoot(drive, RecordedMedium(machine.Db(), drive.letter));
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  machine.SetDriveRoot(drive.letter, root);
}

}  // namespace

bool InsertMedium(const std::string& drive, int medium) {
  Machine& machine = CurrentMachine();
  const Drive* d = drive.empty() ? nullptr : machine.FindDrive(drive[0]);
  if (!d || d->mediaRoot.empty() || medium < 1) {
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

bool IsRemovableDrive(char letter) {
  const Drive* d = CurrentMachine().FindDrive(letter);
  return d && !d->mediaRoot.empty();
}

int InsertedMedium(char letter) {
  const Drive* d = CurrentMachine().FindDrive(letter);
  if (!d || d->mediaRoot.empty()) return 0;
  return RecordedMedium(CurrentMachine().Db(), d->letter);
}

void LoadInsertedMedia(Machine& machine) {
  for (const Drive& d : machine.GetProfile().drives)
    if (!d.mediaRoot.empty()) MapRecordedMedium(machine, d);
}

void FollowInsertedMedium(const std::string& drive) {
  Machine& machine = CurrentMachine();
  const Drive* d = drive.empty() ? nullptr : machine.FindDrive(drive[0]);
  if (!d || d->mediaRoot.empty()) return;
  MapRecordedMedium(machine, *d);
  ForgetResolvedPaths();
}

void RegisterRemovableMediaSchema() {
  RegisterSchema("removable_media",
                 {"CREATE TABLE removable_media(letter TEXT PRIMARY KEY, medium INTEGER NOT NULL)"});
}

}  // namespace win
