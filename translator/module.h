// Start-up and shutdown of the translator library.
#pragma once
#include "rtl/module.h"

namespace translator {

rtl::ModuleEntry Module();

}  // namespace translator
