// Start-up and shutdown of the class library: the class registry with the library's
// own classes, and the application object.
#pragma once
#include "rtl/module.h"

namespace vcl {

rtl::ModuleEntry Module();

}  // namespace vcl
