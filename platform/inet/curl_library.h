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

// The functions of libcurl the layer calls, each named without its "curl_" prefix.
#define INET_CURL_FUNCTIONS(F)                                                                         \
  F(global_init) F(global_cleanup) F(easy_init) F(easy_cleanup) F(easy_reset) F(easy_setopt)          \
  F(easy_getinfo) F(easy_pause) F(multi_init) F(multi_cleanup) F(multi_add_handle)                    \
  F(multi_remove_handle) F(multi_perform) F(multi_info_read) F(multi_poll) F(slist_append)            \
  F(slist_free_all)
struct CurlFunctions {
#define INET_CURL_FIELD(name) decltype(&curl_##name) name;
  INET_CURL_FUNCTIONS(INET_CURL_FIELD)
#undef INET_CURL_FIELD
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
