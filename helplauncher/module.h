// Start-up of the help launcher's library: registers its form class.
#pragma once
#include "rtl/module.h"

namespace helplauncher {

rtl::ModuleEntry Module();

}  // namespace helplauncher
