// Start-up and shutdown of the setup wizard library.
#pragma once
#include "rtl/module.h"

namespace wizard {

rtl::ModuleEntry Module();

}  // namespace wizard
