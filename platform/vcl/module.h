// Start-up and shutdown of the class library. Module(): the whole library, the class
// registry with the library's own classes, the display and the application object.
// FormsModule(): the application, the display and the forms, with no classes of the
// library registered and no folder browser on the screen, for a program that reads
// only forms whose classes its own module registers (the help launcher, the
// uninstaller).
// ObjectsModule(): the object model alone (the class registry with the non-visual
// classes: components, lists, collections, streams), for a program that shows no
// forms and so links none (the loader).
#pragma once
#include "rtl/module.h"

namespace vcl {

rtl::ModuleEntry Module();
rtl::ModuleEntry FormsModule();
rtl::ModuleEntry ObjectsModule();

}  // namespace vcl
