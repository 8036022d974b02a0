// Drives with a capacity fill up: the layer tracks what each one holds in the machine
// database (counted once from the host when first needed, then kept up to date by
// every write, truncation, copy and delete of the layer) instead of scanning it.
#pragma once
#include <cstdint>

#include "win/machine.h"
#include "win/types.h"

namespace win {

// Bytes still free on a drive with a capacity; -1 for a drive without one.
int64_t DriveRoom(const Drive& drive);
void AddDriveUsage(char letter, int64_t delta);  // no-op for a drive without capacity

BOOL GetDiskFreeSpace(const char* rootPath, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                      DWORD* freeClusters, DWORD* totalClusters);

void RegisterDiskSpaceSchema();

}  // namespace win
