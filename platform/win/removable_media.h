// Removable drives (the floppy drive A:): the profile names a folder of media, each
// a numbered folder; the drive maps to the medium in it, which the machine database
// keeps across processes. `machine insert A: N` and a scripted answer to a disk
// prompt change it.
#pragma once
#include <string>

#include "win/machine.h"

namespace win {

// Puts medium (1 or more; a medium never used is a blank one) into the removable
// drive that drive names ("A:", "a:\..."). False with the last error for a drive
// that is not removable or a medium below 1.
bool InsertMedium(const std::string& drive, int medium);
// Whether the drive is removable: a file open on it may belong to a medium taken out.
bool IsRemovableDrive(char letter);
// The medium in a removable drive, 0 for any other drive.
int InsertedMedium(char letter);
// Maps the machine's removable drives to the media the database records.
void LoadInsertedMedia(Machine& machine);
// Maps the removable drive that drive names ("A:") to the medium the database records
// now, which another process (`machine insert`) may have changed since this one
// looked; any other drive stays as it is.
void FollowInsertedMedium(const std::string& drive);

void RegisterRemovableMediaSchema();

}  // namespace win
