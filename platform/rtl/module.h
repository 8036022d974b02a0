// Explicit start-up and shutdown of the libraries. Each top directory gives one
// ModuleEntry (its Module() function); a program's entry and every test program run
// them in layering order through a ModuleChain, which shuts them down in reverse.
#pragma once
#include <vector>

namespace rtl {

struct ModuleEntry {
  const char* Name;
  void (*Startup)();
  void (*Shutdown)();
};

class ModuleChain {
public:
  // Starts each module in order. When one start-up raises, the modules already
  // started are shut down in reverse and the exception propagates.
  explicit ModuleChain(std::vector<ModuleEntry> modules);
  ~ModuleChain();  // shuts every started module down, last first
  ModuleChain(const ModuleChain&) = delete;
  ModuleChain& operator=(const ModuleChain&) = delete;

private:
  void ShutdownStarted() noexcept;
  std::vector<ModuleEntry> started_;
};

ModuleEntry Module();  // the runtime library's own

}  // namespace rtl
