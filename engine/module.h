// Start-up and shutdown of the install engine library.
#pragma once
#include "rtl/module.h"

namespace engine {

rtl::ModuleEntry Module();

}  // namespace engine
