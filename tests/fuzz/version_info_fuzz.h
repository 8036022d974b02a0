// The version reader fed an image from memory: every query a caller makes, and a
// read of every byte each query hands back. Shared by the fuzz target and by the
// replay test of its corpus and crashes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "win/version_info.h"

inline int FuzzVersionInfo(const uint8_t* data, size_t size) {
  const std::string_view image(reinterpret_cast<const char*>(data), size);
  const uint32_t needed = win::GetVersionInfoSizeOfImage(image);
  if (needed == 0) return 0;
  std::vector<uint8_t> block(needed);
  if (!win::GetVersionInfoOfImage(image, needed, block.data())) std::abort();

  unsigned sum = 0;
  auto query = [&](const std::string& path) {
    void* value = nullptr;
    unsigned len = 0;
    if (!win::VerQueryValue(block.data(), path.c_str(), &value, &len)) return std::string_view();
    const std::string_view bytes(static_cast<const char*>(value), len);
    for (char c : bytes) sum += static_cast<unsigned char>(c);
    return bytes;
  };
  query("\\");
  std::vector<std::string> tables{"040904E4"};
  const std::string_view translations = query("\\VarFileInfo\\Translation");
  for (size_t i = 0; i + 4 <= translations.size() && i < 64; i += 4) {
    uint16_t pair[2];
    std::memcpy(pair, translations.data() + i, sizeof pair);
    char hex[9];
    std::snprintf(hex, sizeof hex, "%04X%04X", pair[0], pair[1]);
    tables.push_back(hex);
  }
  for (const std::string& table : tables)
    for (const char* name : {"Comments", "CompanyName", "FileDescription", "FileVersion",
                             "InternalName", "LegalCopyright", "LegalTradeMarks",
                             "OriginalFileName", "PrivateBuild", "ProductName", "ProductVersion",
                             "SpecialBuild"})
      query("\\StringFileInfo\\" + table + "\\" + name);
  query("\\StringFileInfo");
  query("\\\\VarFileInfo\\\\");
  volatile unsigned sink = sum;
  (void)sink;
  return 0;
}
