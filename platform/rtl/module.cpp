/*
 * Starts modules in order, recording each after its start-up returns. The failure path and the
 * destructor shut down only the recorded ones, last first.
 */
#include "rtl/module.h"

#include "rtl/caches.h"

namespace rtl {

ModuleChain::ModuleChain(std::vector<ModuleEntry> modules) {
  // With the reserve, push_back after a successful start-up never reallocates, so a started module
  // always gets recorded.
  started_.reserve(modules.size());
  try {
    for (const ModuleEntry& m : modules) {
      if (m.Startup) m.Startup();
      started_.push_back(m);
    }
  } catch (...) {
    ShutdownStarted();
    throw;
  }
}

ModuleChain::~ModuleChain() { ShutdownStarted(); }

void ModuleChain::ShutdownStarted() noexcept {
  while (!started_.empty()) {
    ModuleEntry m = started_.back();
    started_.pop_back();
    try {
      if (m.Shutdown) m.Shutdown();
    } catch (...) {
      // A failing shutdown must not keep the modules below it alive.
    }
  }
}

namespace {
void Startup() {}
void Shutdown() {
  detail::FreeCaseTables();
  detail::FreeConverters();
}
}  // namespace

ModuleEntry Module() { return {"rtl", &Startup, &Shutdown}; }

}  // namespace rtl
