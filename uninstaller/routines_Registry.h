// The uninstaller's own registry routines, beside support's: deleting one value and
// listing subkey names, both opening keys without creating them; reading a double word
// and the names of the text values of an open key.
#pragma once
#include <vector>

#include "support/routines_Registry.h"
#include "vcl/string_list.h"
#include "win/registry.h"

namespace uninstaller {

using rtl::AnsiString;

// When key exists under the root (a TRootKeys ordinal) and opens, deletes its value
// name; every error is ignored.
void DeleteRegistryValue(int root, const AnsiString& key, const AnsiString& name);
// Clears list; when key exists under the root and opens, fills it with the names of
// the key's subkeys.
void GetRegistryKeyNames(int root, const AnsiString& key, vcl::TStrings* list);
// The value as a double word, when it is one.
bool ReadDWord(support::TvornRegistry* registry, const AnsiString& name, int& value);

// A value of a key with its data as ReadString reads it, when it reads as text.
struct TKeyValue {
  AnsiString Name, Text;
  bool IsText;
  win::DWORD Type;
};
// The values of the open key in their order, from one enumeration.
std::vector<TKeyValue> KeyValues(support::TvornRegistry* key);
// The names of the key's values that read as text.
std::vector<AnsiString> TextValueNames(support::TvornRegistry* key);

}  // namespace uninstaller
