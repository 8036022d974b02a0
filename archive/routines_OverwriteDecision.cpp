/*
 * Forwards both overwrite decisions to the hooked table. With no hook, owAlways gives 2 (replace)
 * and every other mode gives 0 (no decision).
 */
#include "archive/routines_OverwriteDecision.h"

namespace archive {

namespace {

// Only the pointer is stored, so the table handed to SetOverwriteDecisions must stay alive for as
// long as decisions are made through it.
const OverwriteDecisions* hooked = nullptr;

int Unhooked(support::TOverwriteType mode) { return mode == support::owAlways ? 2 : 0; }

}  // namespace

void SetOverwriteDecisions(const OverwriteDecisions* decisions) { hooked = decisions; }

int DecideOverwriteByVersion(const AnsiString& sourceVersion, const AnsiString& target,
                             support::TOverwriteType mode, rtl::TDateTime sourceDate) {
  return hooked ? hooked->ByVersion(sourceVersion, target, mode, sourceDate) : Unhooked(mode);
}

int DecideOverwriteByName(const AnsiString& source, const AnsiString& target, support::TOverwriteType mode) {
  return hooked ? hooked->ByName(source, target, mode) : Unhooked(mode);
}

}  // namespace archive
