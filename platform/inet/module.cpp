#include "inet/module.h"

#include <curl/curl.h>

#include "inet/exports.h"
#include "inet/handles.h"
#include "rtl/exceptions.h"

namespace inet {

namespace {

State* state = nullptr;

void Startup() {
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    throw rtl::Exception("Cannot initialise the internet client library");
  state = new State();
  RegisterWinInetModule();
}

void Shutdown() {
  UnregisterWinInetModule();
  state->handles.CloseAll();
  delete state;
  state = nullptr;
  curl_global_cleanup();
}

}  // namespace

State& CurrentState() { return *state; }

rtl::ModuleEntry Module() { return {"inet", &Startup, &Shutdown}; }

}  // namespace inet
