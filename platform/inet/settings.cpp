/*
 * Each accessor asks the machine for its setting when called, so a changed profile value applies
 * to the next session, connection or transfer that reads it; numbers fall back to built-in
 * defaults.
 */
#include "inet/settings.h"

#include "inet/curl_library.h"

#include "rtl/strings.h"
#include "win/machine.h"

namespace inet {

namespace {

// The setting's text is parsed by StrToIntDef, with the fallback as its default; the fallback is
// cast to int, which holds for the small defaults used here.
long Number(const char* section, const char* key, long fallback) {
  return rtl::StrToIntDef(win::CurrentMachine().Setting(section, key), static_cast<int>(fallback));
}

}  // namespace

std::string MachineProxy() { return win::CurrentMachine().Setting("Internet", "Proxy"); }
std::string MachineProxyBypass() { return win::CurrentMachine().Setting("Internet", "ProxyBypass"); }
long ConnectTimeoutMs() { return Number("Internet", "ConnectTimeout", 60000); }
long ReceiveTimeoutMs() { return Number("Internet", "ReceiveTimeout", 60000); }
long RateFloor() { return Number("Internet", "RateFloor", 64); }
long RateWindowMs() { return Number("Internet", "RateWindow", 120000); }

bool NameResolutionFails() { return win::CurrentMachine().Failing("NameResolution"); }
// With the default 0 the read fault switch is off; InternetReadFile stores this per transfer and
// checks it only when it is above 0.
int FirstFailingRead() { return static_cast<int>(Number("Faults", "InternetReadFile", 0)); }
bool CloseFails() { return win::CurrentMachine().Failing("InternetCloseHandle"); }
// The switch name is built from kCurlLibrary, so it follows the library name the loader uses.
bool CurlLibraryMissing() { return win::CurrentMachine().Failing(std::string("MissingLibrary.") + kCurlLibrary); }

}  // namespace inet
