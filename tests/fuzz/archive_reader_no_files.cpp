// The fuzz build reads archives from memory only: building a header from a source
// file is never called there, so the machine's file layer is left out of it.
#include "archive/routines_ArchiveFiles.h"

namespace archive {

bool ReadSourceFileInfo(const AnsiString&, TSourceFileInfo&) { return false; }
AnsiString FileVersionText(const AnsiString&) { return ""; }

}  // namespace archive
