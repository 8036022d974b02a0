// What the WININET layer takes from the machine's profile rather than from its
// callers: the preconfigured proxy ([Internet] Proxy and ProxyBypass), the time-outs
// in milliseconds ([Internet] ConnectTimeout and ReceiveTimeout), the slowest transfer
// taken ([Internet] RateFloor bytes a second over RateWindow milliseconds), and fault switches
// for failures a test server cannot produce ([Faults] NameResolution; InternetReadFile=N,
// the N-th read of each file and those after it fail; InternetCloseHandle, closing
// a file or request fails; MissingLibrary.libcurl.so.4, libcurl cannot be loaded).
#pragma once
#include <string>

namespace inet {

// The proxy in WININET's form: "host:port" or per scheme "http=host:port ftp=host:port";
// empty for none. The bypass list separates names by ";" or blanks, "<local>"
// standing for names without a dot.
std::string MachineProxy();
std::string MachineProxyBypass();
long ConnectTimeoutMs();
long ReceiveTimeoutMs();  // the longest wait for the server without progress
// A transfer whose data comes slower than RateFloor over RateWindowMs of waiting for
// it times out; a floor or window of 0 takes any rate.
long RateFloor();
long RateWindowMs();

bool NameResolutionFails();
int FirstFailingRead();  // 0: none fails
bool CloseFails();
bool CurlLibraryMissing();

}  // namespace inet
