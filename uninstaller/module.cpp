#include "uninstaller/module.h"

#include "uninstaller/Unit1.h"

namespace uninstaller {

namespace {
void Startup() { vcl::RegisterClasses({TForm1::StaticClass()}); }
void Shutdown() {}
}  // namespace

rtl::ModuleEntry Module() { return {"uninstaller", &Startup, &Shutdown}; }

}  // namespace uninstaller
