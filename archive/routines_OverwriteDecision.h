// The overwrite decision the extraction asks for a target that exists, as
// support::TVersionResource makes it: 0 no decision, 1 the same by the rule, 2 replace,
// 3 keep. The archive library's start-up hooks the version reader in; a program that
// does not start the library (the loader, which always overwrites) so carries no
// version reader, and decides owAlways alone and any other rule not at all.
#pragma once
#include <string>

#include "rtl/datetime.h"
#include "support/types_Tamberly.h"

namespace archive {

using AnsiString = std::string;

struct OverwriteDecisions {
  int (*ByVersion)(const AnsiString& sourceVersion, const AnsiString& target, support::TOverwriteType mode,
                   rtl::TDateTime sourceDate);
  int (*ByName)(const AnsiString& source, const AnsiString& target, support::TOverwriteType mode);
};

// nullptr takes the hook away.
void SetOverwriteDecisions(const OverwriteDecisions* decisions);

int DecideOverwriteByVersion(const AnsiString& sourceVersion, const AnsiString& target,
                             support::TOverwriteType mode, rtl::TDateTime sourceDate);
int DecideOverwriteByName(const AnsiString& source, const AnsiString& target, support::TOverwriteType mode);

}  // namespace archive
