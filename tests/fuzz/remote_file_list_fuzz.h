// The reader of filelist.lst fed from memory: it accepts exactly the lists that hold
// as many whole records as their count says, and what it reads the writer writes
// back so that it reads the same again (a 40-character name cut to the 39 the writer
// keeps). Shared by the fuzz target and by the replay test of its corpus and crashes.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/routines_RemoteFileList.h"

inline int FuzzRemoteFileList(const uint8_t* data, size_t size) {
  using namespace engine;
  std::vector<TFileListRecord> records;
  const bool decoded = DecodeFileList(data, size, records);
  int32_t count = -1;
  if (size >= 4) std::memcpy(&count, data, sizeof count);  // the machine is little-endian
  const bool whole = count >= 0 && 4 + static_cast<int64_t>(kFileListRecordSize) * count <= static_cast<int64_t>(size);
  if (decoded != whole || (decoded && records.size() != static_cast<size_t>(count))) std::abort();
  if (!decoded) return 0;

  AnsiString list = EncodeFileListCount(count);
  for (const TFileListRecord& record : records) list += EncodeFileListRecord(record);
  std::vector<TFileListRecord> again;
  if (!DecodeFileList(list.data(), list.size(), again) || again.size() != records.size()) std::abort();
  for (size_t i = 0; i < records.size(); ++i) {
    const TFileListRecord& read = records[i];
    const TFileListRecord& reread = again[i];
    if (reread.Name != read.Name.substr(0, kFileListNameLength) || reread.Version != read.Version ||
        reread.FileSize != read.FileSize || std::memcmp(&reread.FileDate, &read.FileDate, sizeof read.FileDate) != 0)
      std::abort();
  }
  return 0;
}
