// Named resources compiled into a program. CMake's tamberly_resources(TARGET
// NAME=FILE ...) generates the tables and RegisterProgramResources(), which the
// program's main calls first; TResourceStream opens a resource by name.
#pragma once
#include <cstddef>
#include <span>

#include "vcl/object.h"

namespace vcl {

struct TResourceEntry {
  const char* Name;  // upper case, as Windows keeps resource names
  const char* Type;  // "RCDATA" or "BITMAP"
  const unsigned char* Data;
  size_t Size;
};

// A table of resources, chained without allocation so that it can be registered
// before any library starts.
struct TResourceTable {
  std::span<const TResourceEntry> Entries;
  TResourceTable* Next;
  bool Registered;
};

void RegisterResourceTable(TResourceTable& table);  // a second registration does nothing
// The entry of that name (without case) and type (any when empty), or nullptr.
const TResourceEntry* FindResourceEntry(const AnsiString& name, const AnsiString& type = "");

}  // namespace vcl

// Generated for a program by tamberly_resources.
void RegisterProgramResources();
