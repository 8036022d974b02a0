// The archive reader fed from memory: the header list of an archive, each record
// written back byte for byte, and the inflate loop over each entry's data range.
// Shared by the fuzz target and by the replay test of its corpus and crashes.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/types_FileHeaders.h"
#include "archive/zlib_Streams.h"
#include "rtl/exceptions.h"
#include "rtl/strings.h"

inline int FuzzArchiveReader(const uint8_t* data, size_t size) {
  vcl::TMemoryStream* input = vcl::TMemoryStream::Create();
  input->WriteBuffer(data, static_cast<int64_t>(size));
  archive::TFileHeaders* headers = archive::TFileHeaders::Create();
  try {
    headers->ReadHeaderList(*input, 0);
  } catch (const rtl::Exception&) {
  }
  // Records that were read come back as the same bytes.
  int64_t position = archive::PrefixSize;
  for (int i = 0; i < headers->Count(); ++i) {
    const archive::TFileHeader* header = headers->GetFileHeaders(i);
    uint8_t bytes[archive::HeaderSize];
    header->Encode(bytes);
    if (position < 0 || static_cast<size_t>(position) + archive::HeaderSize > size) std::abort();
    uint8_t original[archive::HeaderSize];
    std::memcpy(original, data + position, archive::HeaderSize);
    // A length byte beyond a text's capacity is written back as the capacity.
    original[24] = std::min<uint8_t>(original[24], archive::MaxFileNameLength);
    original[152] = std::min<uint8_t>(original[152], archive::MaxFileVersionLength);
    if (std::memcmp(bytes, original, archive::HeaderSize) != 0) std::abort();
    // Lookup by name finds this entry or an earlier one of the same name (a lookup
    // line ends its name at the first ";").
    if (header->FileName.find(';') == rtl::AnsiString::npos) {
      const int found = headers->IndexOfName(header->FileName);
      if (found < 0 || found > i ||
          rtl::UpperCase(headers->GetFileHeaders(found)->FileName) != rtl::UpperCase(header->FileName))
        std::abort();
    }
    position = header->NextHeader;
  }
  for (int i = 0; i < headers->Count() && i < 16; ++i) {
    const archive::TFileHeader* header = headers->GetFileHeaders(i);
    const int64_t last = header->EndPos;
    input->SetPosition(header->DataStart);
    int64_t written = 0;
    archive::TInflateJob job;
    job.DisksLeft = std::clamp(header->EndDisk - header->StartDisk + 1, 0, 3);
    job.MaxOutput = std::min<int64_t>(std::max<int32_t>(header->FileSize, 0), 1 << 20);
    job.Name = header->FileName;
    job.ReadInput = [&](uint8_t* buffer, int64_t max) -> int64_t {
      const int64_t at = input->Position();
      if (at < 0 || at > last) return 0;
      return input->Read(buffer, std::min(max, last - at + 1));
    };
    job.NextDisk = [] {};
    job.BlockDone = [] {};
    job.WriteOutput = [&](const uint8_t*, int64_t count) {
      written += count;
      if (written > job.MaxOutput) std::abort();  // the loop must stop before this
    };
    try {
      archive::InflateEntry(job);
    } catch (const rtl::Exception&) {
    }
  }
  vcl::Free(headers);
  vcl::Free(input);
  return 0;
}
