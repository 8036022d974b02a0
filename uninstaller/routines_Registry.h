// The uninstaller's own registry routines, beside support's: deleting one value and
// listing subkey names, both opening keys without creating them.
#pragma once
#include "support/routines_Registry.h"
#include "vcl/string_list.h"

namespace uninstaller {

using rtl::AnsiString;

// When key exists under the root (a TRootKeys ordinal) and opens, deletes its value
// name; every error is ignored.
void DeleteRegistryValue(int root, const AnsiString& key, const AnsiString& name);
// Clears list; when key exists under the root and opens, fills it with the names of
// the key's subkeys.
void GetRegistryKeyNames(int root, const AnsiString& key, vcl::TStrings* list);

}  // namespace uninstaller
