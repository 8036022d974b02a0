// One-shot registry reads and writes that name the root by a small index, so that a
// root can be stored as a number; deleting whole key trees; RunOnce entries. Each
// routine makes its own TvornRegistry and frees it before it returns.
#pragma once
#include "support/cmp_TVornRegistry.h"
#include "vcl/owned.h"

namespace support {

// Stored as its ordinal.
enum TRootKeys { hkClassesRoot, hkCurrentConfig, hkCurrentUser, hkDynData, hkLocalMachine, hkUsers };

// Raised by the write routines; its message is not translated.
RTL_DECLARE_EXCEPTION(EIRCannotWriteValue, rtl::Exception);

// Sets the object's root from the index; any other index leaves it unchanged.
void SetRootKeyIndex(vcl::TRegistry* registry, int index);
// A registry object set to the root of the index.
vcl::Owned<TvornRegistry> NewRegistry(int root = hkLocalMachine);
// The TRootKeys ordinal of root, or defaultIndex for a handle that is none of the six.
int RootKeyIndexOf(win::HKEY root, int defaultIndex);

// Write a REG_SZ or REG_DWORD value, creating the key; EIRCannotWriteValue on failure
// ("Cannot install into registry. Key: %s Ident: %s Value %s", or the key alone for
// an integer).
void RegWriteString(int root, const AnsiString& key, const AnsiString& ident, const AnsiString& value);
void RegWriteInteger(int root, const AnsiString& key, const AnsiString& ident, int value);
// The value, or defaultValue when the key cannot be opened for reading and writing,
// the value is missing or of another type. Never raises, creates nothing.
AnsiString RegReadString(int root, const AnsiString& key, const AnsiString& ident,
                         const AnsiString& defaultValue);
int RegReadInteger(int root, const AnsiString& key, const AnsiString& ident, int defaultValue);
// Deletes key with all its subkeys; never fails. An empty key (or "\") deletes nothing.
void RegDeleteKeyTree(int root, const AnsiString& key);
// Writes command as a RunOnce value of HKEY_LOCAL_MACHINE named name (with unique, the
// first of name, name1, name2, ... that does not exist) and flushes it to disk.
bool AddRunOnce(const AnsiString& name, const AnsiString& command, bool unique);

}  // namespace support
