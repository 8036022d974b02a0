// Start-up and shutdown of the support library.
#pragma once
#include "rtl/module.h"

namespace support {

rtl::ModuleEntry Module();

}  // namespace support
