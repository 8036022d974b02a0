// Start-up of the uninstaller's library: registers its form class.
#pragma once
#include "rtl/module.h"

namespace uninstaller {

rtl::ModuleEntry Module();

}  // namespace uninstaller
