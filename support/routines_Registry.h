// One-shot registry reads and writes that name the root by a small index, so that a
// root can be stored as a number; deleting whole key trees; RunOnce entries. Each
// routine makes its own TvornRegistry and frees it before it returns, but for the key
// the writes of a run of KeptRegistryReads keep open.
#pragma once
#include <utility>
#include <vector>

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
// Writes REG_SZ values in order through one opening of the key, in one transaction;
// raises as RegWriteString at the first that fails, the ones before it written.
void RegWriteStrings(int root, const AnsiString& key, const std::vector<std::pair<AnsiString, AnsiString>>& values);
// The value, or defaultValue when the key cannot be opened for reading, the value is
// missing or of another type. Never raises, creates nothing.
AnsiString RegReadString(int root, const AnsiString& key, const AnsiString& ident,
                         const AnsiString& defaultValue);
int RegReadInteger(int root, const AnsiString& key, const AnsiString& ident, int defaultValue);
// While one lives (an install run, the uninstaller's removal of files), the values a
// run reads again for every file may be kept from one read, and are read again only
// after this process changes a value of that name: another process's change shows in
// the next run. The key the write routines last wrote stays open for the next write to
// it until the run ends; a write that fails through it is made again through a fresh
// opening.
class KeptRegistryReads {
public:
  KeptRegistryReads();
  ~KeptRegistryReads();
  KeptRegistryReads(const KeptRegistryReads&) = delete;
  KeptRegistryReads& operator=(const KeptRegistryReads&) = delete;
};
// When a value of that name read may be kept: the run (0 while no KeptRegistryReads
// lives) and a count of this process's changes; a value read at an equal stamp holds.
struct KeptReadStamp {
  uint64_t run = 0, changes = 0;
  bool operator==(const KeptReadStamp&) const = default;
};
KeptReadStamp KeptReadStampOf(const AnsiString& ident);
// Deletes key with all its subkeys; never fails. An empty key (or "\") deletes nothing.
void RegDeleteKeyTree(int root, const AnsiString& key);
// Writes command as a RunOnce value of HKEY_LOCAL_MACHINE named name (with unique, the
// first of name, name1, name2, ... that does not exist) and flushes it to disk.
bool AddRunOnce(const AnsiString& name, const AnsiString& command, bool unique);

}  // namespace support
