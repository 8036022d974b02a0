// Windows' use counts of shared files (the SharedDLLs key of HKEY_LOCAL_MACHINE, one
// double word per file, named by its short or its long path) as one removal step
// works on them: the key is opened and its value names read once, on first use (a step
// with nothing to remove reads nothing), so that a file that no count can name costs
// neither a registry lookup nor a short-path conversion.
#pragma once
#include <map>
#include <set>

#include "support/routines_Registry.h"

namespace uninstaller {

using rtl::AnsiString;

class SharedCounts {
public:
  SharedCounts();

  // The count of the file at path: the one under its short form when there is one,
  // else the one under path. worked is the name the file's count goes by (path when
  // neither holds a double word, which returns false).
  bool Find(const AnsiString& path, AnsiString& worked, int& count);
  // The count under name, when there is one.
  bool Read(const AnsiString& name, int& count);
  // Writes a lowered count; raises EIRCannotWriteValue with the key's path.
  void Write(const AnsiString& name, int count);
  void Delete(const AnsiString& name);  // errors are ignored

private:
  void Load();  // opens the key when it exists and reads the names of its values, once
  bool Named(const AnsiString& name) const;
  // Whether a value name lies in the short form of dir.
  bool NamesInShortForm(const AnsiString& dir);

  vcl::Owned<support::TvornRegistry> key_;
  bool loaded_ = false, open_ = false;
  std::set<AnsiString> names_;                  // upper-cased, as the registry compares them
  std::set<AnsiString> folders_;                // the folders of names_
  std::map<AnsiString, bool> shortFormHolds_;   // NamesInShortForm by upper-cased folder
};

}  // namespace uninstaller
