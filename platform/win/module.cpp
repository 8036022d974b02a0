#include "win/module.h"

#include <cstdlib>

#include "win/disk_space.h"
#include "win/file_entries.h"
#include "win/handles.h"
#include "win/machine.h"
#include "win/system_info.h"

namespace win {

namespace {

void Startup() {
  RegisterFileEntriesSchema();
  RegisterDiskSpaceSchema();
  TakeCommandLineFromParent();
  if (const char* root = std::getenv("TAMBERLY_MACHINE"); root && *root) CurrentMachine();
}

void Shutdown() {
  CloseAllHandles();
  CloseMachine();
}

}  // namespace

rtl::ModuleEntry Module() { return {"win", &Startup, &Shutdown}; }

}  // namespace win
