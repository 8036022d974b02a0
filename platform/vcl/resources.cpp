/*
 * Chains registered resource tables, newest first, and searches them for an entry by name and
 * type.
 */
#include "vcl/resources.h"

#include "rtl/strings.h"

namespace vcl {

namespace {
TResourceTable* firstTable = nullptr;
}  // namespace

void RegisterResourceTable(TResourceTable& table) {
  if (table.Registered) return;
  table.Registered = true;
  table.Next = firstTable;
  firstTable = &table;
}

const TResourceEntry* FindResourceEntry(const AnsiString& name, const AnsiString& type) {
  // Later-registered tables are searched first, so their entries shadow earlier ones.
  for (TResourceTable* t = firstTable; t; t = t->Next)
    for (const TResourceEntry& e : t->Entries)
      if (rtl::SameText(e.Name, name) && (type.empty() || rtl::SameText(e.Type, type))) return &e;
  return nullptr;
}

}  // namespace vcl
