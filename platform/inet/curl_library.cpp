#include "inet/curl_library.h"

#include <dlfcn.h>

#include <cstring>

#include "inet/settings.h"

namespace inet {

namespace {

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
    std::memcpy(&slot, &symbol, sizeof slot);
    if (!symbol && !missing) missing = name;
  };
  bind("curl_global_init", f.global_init);
  bind("curl_global_cleanup", f.global_cleanup);
  bind("curl_easy_init", f.easy_init);
  bind("curl_easy_cleanup", f.easy_cleanup);
  bind("curl_easy_reset", f.easy_reset);
  bind("curl_easy_setopt", f.easy_setopt);
  bind("curl_easy_getinfo", f.easy_getinfo);
  bind("curl_easy_pause", f.easy_pause);
  bind("curl_multi_init", f.multi_init);
  bind("curl_multi_cleanup", f.multi_cleanup);
  bind("curl_multi_add_handle", f.multi_add_handle);
  bind("curl_multi_remove_handle", f.multi_remove_handle);
  bind("curl_multi_perform", f.multi_perform);
  bind("curl_multi_info_read", f.multi_info_read);
  bind("curl_multi_poll", f.multi_poll);
  bind("curl_slist_append", f.slist_append);
  bind("curl_slist_free_all", f.slist_free_all);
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
  started = false;
}

}  // namespace inet
