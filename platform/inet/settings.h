// What the WININET layer takes from the machine rather than from its callers: the
// preconfigured proxy, the time-outs, and fault switches that make it fail where a
// test server cannot. Process-wide, made at start-up.
#pragma once
#include <string>

namespace inet {

struct Faults {
  bool nameResolution = false;  // no host name resolves
  int readFailsAfter = -1;      // reads of a file or request that succeed before the rest fail
  bool closeFails = false;      // closing a file or request handle fails
};

struct Settings {
  // The proxy of INTERNET_OPEN_TYPE_PRECONFIG: "host:port", or per scheme
  // "http=host:port ftp=host:port"; empty for none. The bypass list is WININET's
  // (names separated by ";" or blanks, "<local>" for names without a dot).
  std::string proxy;
  std::string proxyBypass;
  long connectTimeoutMs = 60000;
  long receiveTimeoutMs = 60000;  // the longest wait for the server without progress
  Faults faults;
};

Settings& CurrentSettings();

}  // namespace inet
