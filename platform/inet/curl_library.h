// libcurl, opened by its soname the first time a session is opened rather than
// linked, so that a program that downloads nothing never loads it nor the many
// libraries it needs. Its headers give the types; its functions are called through
// Curl(). Once opened it stays loaded to the end of the process: a resolver thread
// of libcurl's may outlive the handle that started it.
#pragma once
#include <curl/curl.h>

#include <string>

namespace inet {

constexpr char kCurlLibrary[] = "libcurl.so.4";

// The functions of libcurl the layer calls.
struct CurlFunctions {
  decltype(&curl_global_init) global_init;
  decltype(&curl_global_cleanup) global_cleanup;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_reset) easy_reset;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_pause) easy_pause;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
};

// Opens libcurl when it is not yet open and initialises its global state once per run
// of the layer. "" when it is ready; otherwise why it cannot be used, naming the
// library. The profile's fault switch MissingLibrary.libcurl.so.4 makes it fail as
// for a missing library.
std::string StartCurl();
// libcurl's functions, once StartCurl has succeeded.
const CurlFunctions& Curl();
// Ends libcurl's global state when this run of the layer started it.
void StopCurl();

}  // namespace inet
