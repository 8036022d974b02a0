// What the machine database keeps about directory entries that the host cannot:
// the short (8.3) alias assigned once, when the entry is created (or first asked for,
// for an entry made outside the machine), and the file attributes. Entries are keyed
// by host directory and host name; names of aliases are bytes of the ANSI code page.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "win/types.h"

namespace win {

// True for a name of at most 8 characters, optionally a dot and at most 3 more,
// without blanks or the characters Windows keeps out of short names.
bool IsValidShortName(const std::string& name);

// Whether the ANSI code page holds the host name (it converts back unchanged); an entry
// whose name it cannot hold is known to programs by its alias.
bool AnsiHoldsName(const std::string& hostName);
// The name programs see: the ANSI form of the host name, or the alias.
std::string WindowsNameOf(const std::string& hostDir, const std::string& hostName);

// The alias of an entry; assigns and keeps one when it has none.
std::string ShortNameOf(const std::string& hostDir, const std::string& hostName);
// The aliases of every entry of a directory by host name, assigning the missing ones
// in one transaction. listed: the entries' host names as the caller has just read the
// directory, which is then not read again unless an alias is missing.
std::map<std::string, std::string> DirectoryAliases(const std::string& hostDir,
                                                    const std::vector<std::string>* listed = nullptr);
// Whether a short name has the form of a generated alias ("~" and a number before the
// extension); every other alias is its entry's own name.
bool HasAliasForm(const std::string& shortName);
// Whether the entry could be given shortName (upper case) when it gets its alias.
bool MayGetAlias(const std::string& hostName, const std::string& shortName);
// The host name of the entry whose alias is shortName (any case). unassigned: whether
// an entry of the directory may get that alias yet (MayGetAlias); then the aliases of
// the entries that have none are assigned first.
bool FindByShortName(const std::string& hostDir, const std::string& shortName, bool unassigned,
                     std::string& hostName);

// The entry's stored attributes (FILE_ATTRIBUTE_SETTABLE bits), or false when none are.
bool StoredAttributes(const std::string& hostDir, const std::string& hostName, DWORD& attributes);
// The attributes of an existing entry but a drive's root: the stored ones, else those of
// a new file or folder, with FILE_ATTRIBUTE_DIRECTORY for a folder (0 for none).
DWORD EntryAttributes(const std::string& hostDir, const std::string& hostName, bool directory);
void StoreAttributes(const std::string& hostDir, const std::string& hostName, DWORD attributes);

// Keeping the table in step with the host. A new entry's row may wait for the next
// use of the table by this process (WriteNewEntries); made: EntryClock just before the
// host made the entry, so that a row another process gives it after is told from one
// an old entry of its name left.
int64_t EntryClock();
void EntryCreated(const std::string& hostDir, const std::string& hostName, int64_t made);
void EntryDeleted(const std::string& hostDir, const std::string& hostName);  // with what lay below it
// What the table keeps of an entry about to be removed, from one query: its stored
// attributes, its alias when it has a row, and whether any row is there for it or below
// it, so that a removal asks once for both its check and what it forgets.
struct EntryRows {
  bool attributesStored = false, any = false;
  DWORD attributes = 0;
  std::string alias;  // empty without a row of its own
};
EntryRows RowsOfEntry(const std::string& hostDir, const std::string& hostName);
// EntryDeleted for an entry whose rows RowsOfEntry read just before it was removed.
void EntryDeleted(const std::string& hostDir, const std::string& hostName, const EntryRows& rows);
void EntryMoved(const std::string& oldDir, const std::string& oldName, const std::string& newDir,
                const std::string& newName);

// Writes the rows of the entries made by this process that still wait for theirs
// (the table's other functions write them first), when the machine closes and before
// a program starts; DropNewEntries forgets them when that fails at the close.
void WriteNewEntries();
void DropNewEntries();

// Drops what this process keeps to find free aliases quickly, when the machine closes.
void ForgetAliasHints();

// The schema, registered at start-up.
void RegisterFileEntriesSchema();

}  // namespace win
