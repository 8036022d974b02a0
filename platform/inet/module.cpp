/*
 * Creates the process-wide State at startup and destroys it at shutdown, so CurrentState may only
 * be called between the two; handles are closed before the state is deleted and libcurl is stopped
 * last.
 */
#include "inet/module.h"

#include "inet/curl_library.h"
#include "inet/exports.h"
#include "inet/handles.h"

namespace inet {

namespace {

State* state = nullptr;

void Startup() {
  state = new State();
  RegisterWinInetModule();
}

void Shutdown() {
  UnregisterWinInetModule();
  // Every handle is closed before StopCurl, since open connections still hold libcurl multi and
  // easy handles.
  state->handles.CloseAll();
  delete state;
  state = nullptr;
  StopCurl();
}

}  // namespace

State& CurrentState() { return *state; }

rtl::ModuleEntry Module() { return {"inet", &Startup, &Shutdown}; }

}  // namespace inet
