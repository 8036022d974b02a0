// Start-up and shutdown of the WININET layer: the handle table, WININET.DLL registered
// with the library loader. Shutdown closes every handle still open and ends libcurl's
// global state when a session started it.
#pragma once
#include "rtl/module.h"

namespace inet {

rtl::ModuleEntry Module();

}  // namespace inet
