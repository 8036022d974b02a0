// Start-up and shutdown of the support library. Module(): with its component class
// registered for the definitions a program reads. RoutinesModule(): its routines
// alone, with no class registered, for a program that reads no definition (the
// loader, the uninstaller), so that it carries no class it never makes; its shutdown
// frees what the routines made, as Module()'s does.
#pragma once
#include "rtl/module.h"

namespace support {

rtl::ModuleEntry Module();
rtl::ModuleEntry RoutinesModule();

}  // namespace support
