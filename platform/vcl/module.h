// Start-up and shutdown of the class library. Module(): the whole library, the class
// registry with the library's own classes, the display and the application object.
// FormsModule(): the application, the display and the forms, with no classes of the
// library registered and no folder browser on the screen, for a program that reads
// only forms whose classes its own module registers (the help launcher, the
// uninstaller).
#pragma once
#include "rtl/module.h"

namespace vcl {

rtl::ModuleEntry Module();
rtl::ModuleEntry FormsModule();

}  // namespace vcl
