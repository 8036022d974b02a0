/*
 * Loads libcurl at run time with dlopen and binds each function named in INET_CURL_FUNCTIONS into
 * one table. StartCurl opens the library at most once and runs the global init once per start.
 * Curl() is usable only after StartCurl has returned "". StopCurl only clears the global state;
 * the library stays open.
 */
#include "inet/curl_library.h"

#include <dlfcn.h>

#include <cstring>

#include "inet/settings.h"

namespace inet {

namespace {

// Set only after every function has been bound, so a failed open leaves this null and the next
// StartCurl tries again.
void* library = nullptr;
CurlFunctions functions{};
bool started = false;

// Opens the library and finds every function: "" or why not.
std::string Open() {
  void* handle = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return ::dlerror();
  CurlFunctions f{};
  const char* missing = nullptr;
  auto bind = [&](const char* name, auto& slot) {
    void* symbol = ::dlsym(handle, name);
    // memcpy carries the symbol into the function-pointer slot, since a plain cast from void* to a
    // function pointer is not standard C++.
    std::memcpy(&slot, &symbol, sizeof slot);
    // Only the first missing name is reported.
    if (!symbol && !missing) missing = name;
  };
#define INET_CURL_BIND(name) bind("curl_" #name, f.name);
  INET_CURL_FUNCTIONS(INET_CURL_BIND)
#undef INET_CURL_BIND
  if (missing) {
    ::dlclose(handle);
    return std::string(kCurlLibrary) + " has no function " + missing;
  }
  library = handle;
  functions = f;
  return "";
}

}  // namespace

std::string StartCurl() {
  const std::string cannot = std::string("The internet client library ") + kCurlLibrary + " cannot be loaded: ";
  // The fault switch is checked before opening, so it fails even when the library is present.
  if (CurlLibraryMissing()) return cannot + kCurlLibrary + ": missing (fault switch)";
  if (!library) {
    std::string reason = Open();
    if (!reason.empty()) return cannot + reason;
  }
  if (!started) {
    if (functions.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return cannot + "curl_global_init failed";
    started = true;
  }
  return "";
}

const CurlFunctions& Curl() { return functions; }

void StopCurl() {
  if (started) functions.global_cleanup();
  // Cleared so that a later StartCurl initialises the global state again.
  started = false;
}

}  // namespace inet
