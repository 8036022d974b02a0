// Start-up and shutdown of the archive library.
#pragma once
#include "rtl/module.h"

namespace archive {

rtl::ModuleEntry Module();

}  // namespace archive
