// Start-up and shutdown of the WININET layer: libcurl's global state, the handle
// table, WININET.DLL registered with the library loader. Shutdown closes every
// handle still open.
#pragma once
#include "rtl/module.h"

namespace inet {

rtl::ModuleEntry Module();

}  // namespace inet
