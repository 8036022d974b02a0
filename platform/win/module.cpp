#include "win/module.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "win/batch.h"
#include "win/disk_space.h"
#include "win/file_entries.h"
#include "win/handles.h"
#include "win/libraries.h"
#include "win/machine.h"
#include "win/registry_store.h"
#include "win/removable_media.h"
#include "win/restart.h"
#include "win/string_resources.h"
#include "win/system_info.h"
#include "win/windows.h"

namespace win {

namespace {

void Shutdown();

void Startup() {
  RegisterFileEntriesSchema();
  RegisterDiskSpaceSchema();
  RegisterRemovableMediaSchema();
  registry::RegisterRegistrySchema();
  RegisterRestartSchema();
  StartLibraries();
  StartStringResources();
  StartWindows();
  try {
    // A relative screenshot folder lies below the directory the first program was
    // started in: made absolute before a program of the machine changes directory,
    // for the programs it starts as well.
    if (const char* shots = std::getenv("TAMBERLY_SCREENSHOTS"); shots && *shots && shots[0] != '/')
      ::setenv("TAMBERLY_SCREENSHOTS", std::filesystem::absolute(shots).c_str(), 1);
    TakeCommandLineFromParent();
    // A program started inside a machine applies its profile at once; any other
    // opens (and creates) its machine on first use.
    if (const char* root = std::getenv("TAMBERLY_MACHINE"); root && *root && ::access((std::string(root) + "/machine.ini").c_str(), F_OK) == 0)
      CurrentMachine();
    // A process started to run a batch file runs it and ends.
    if (const char* batch = std::getenv(kBatchProcessVariable)) {
      std::string path = batch;
      ::unsetenv(kBatchProcessVariable);
      DWORD code = RunBatchFile(path, std::cout);
      std::cout.flush();
      Shutdown();
      ::_exit(static_cast<int>(code));
    }
  } catch (...) {
    Shutdown();  // a failed start-up is not shut down by the chain
    throw;
  }
}

void Shutdown() {
  StopWindows();
  StopStringResources();
  StopLibraries();
  CloseAllHandles();
  CloseMachine();
  ResetRestartState();
}

}  // namespace

rtl::ModuleEntry Module() { return {"win", &Startup, &Shutdown}; }

}  // namespace win
