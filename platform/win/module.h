// Start-up and shutdown of the emulated machine's layer.
#pragma once
#include "rtl/module.h"

namespace win {

// Start-up registers the database schemas and, when TAMBERLY_MACHINE names an
// existing machine, opens it (a program started inside the machine); otherwise the
// machine opens on first use. Shutdown closes every handle and the machine.
rtl::ModuleEntry Module();

}  // namespace win
