#include "inet/exports.h"

#include <cstring>

#include "inet/wininet.h"

namespace inet {

namespace {

struct Export {
  const char* name;
  EntryPoint function;
};

template <class F>
Export Entry(const char* name, F* function) {
  return {name, reinterpret_cast<EntryPoint>(function)};
}

}  // namespace

EntryPoint FindEntryPoint(const char* name) {
  static const Export kExports[] = {
      Entry("InternetOpenA", &InternetOpenA),
      Entry("InternetConnectA", &InternetConnectA),
      Entry("FtpSetCurrentDirectoryA", &FtpSetCurrentDirectoryA),
      Entry("FtpGetCurrentDirectoryA", &FtpGetCurrentDirectoryA),
      Entry("FtpOpenFileA", &FtpOpenFileA),
      Entry("HttpOpenRequestA", &HttpOpenRequestA),
      Entry("HttpSendRequestA", &HttpSendRequestA),
      Entry("HttpQueryInfoA", &HttpQueryInfoA),
      Entry("InternetQueryDataAvailable", &InternetQueryDataAvailable),
      Entry("InternetReadFile", &InternetReadFile),
      Entry("InternetCloseHandle", &InternetCloseHandle),
      Entry("InternetGetLastResponseInfoA", &InternetGetLastResponseInfoA),
  };
  for (const Export& e : kExports)
    if (std::strcmp(e.name, name) == 0) return e.function;
  return nullptr;
}

}  // namespace inet
