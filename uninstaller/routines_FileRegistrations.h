// Windows' registrations of installed files that the uninstall record does not list:
// the Fonts values naming a font file and the Help value of a help file. They are read
// once for a run of removals, so that a removed file costs no registry lookup unless
// it is registered.
#pragma once
#include <map>

#include "rtl/strings.h"

namespace uninstaller {

using rtl::AnsiString;

class FileRegistrations {
public:
  FileRegistrations();
  // Deletes the registrations of a removed file: each Fonts value whose data names the
  // file (its folder may be left out when that is the fonts folder), and the Help
  // value of its name whose data is its folder. Values naming other files stay.
  void Forget(const AnsiString& file);

private:
  void ForgetFonts(const AnsiString& data);

  AnsiString fontsDir_;                            // upper-cased, without a trailing backslash; read with a font
  std::multimap<AnsiString, AnsiString> fonts_;    // value names by upper-cased data
  std::map<AnsiString, AnsiString> helpFolders_;   // data by upper-cased value name
};

}  // namespace uninstaller
