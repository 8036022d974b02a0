// Build mode's checks and reports. The checks refuse a definition's mistakes that
// would otherwise build and install without a word: two files written to one place,
// a relative setting without its leading backslash, a shortcut without an extension
// that anything opens, a build asked of a definition with no install driver; each
// refusal names the component and what is wrong. The reports say, headless, how a
// build or a floppy transfer ended.
#pragma once
#include "rtl/strings.h"
#include "vcl/component.h"

namespace engine {

using rtl::AnsiString;

// Raises IEInstall for the first mistake among the install objects that owner owns.
void CheckInstallObjects(vcl::TComponent* owner);

// True when the command line asks for a build (-b) or a floppy transfer (-f).
bool DistributionAsked();

// Without an install driver, a -b or -f run is refused: the failure is reported,
// ExitCode set to 1 and the application ended. True when it was refused.
bool RefuseDistributionWithoutDriver();

// A failure of build mode or the floppy transfer: shown in a plain message box and,
// headless, written to standard error as well.
void ReportDistributionFailure(const AnsiString& message);
// Headless, a line on standard output saying where setup.exe was written.
void ReportDistributionWritten(const AnsiString& setupExe);

}  // namespace engine
