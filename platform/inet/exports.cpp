/*
 * Publishes the layer's WinInet-style functions to the machine's library loader under one module
 * name, so programs find them by name. Register and unregister use the same name.
 */
#include "inet/exports.h"

#include "inet/wininet.h"
#include "win/libraries.h"

namespace inet {

namespace {
// Registration and removal must use this same name, the one programs ask the loader for.
constexpr char kModuleName[] = "WININET.DLL";
}

void RegisterWinInetModule() {
  // Each pair ties an export name to the layer's function. A name absent from this list cannot be
  // found by GetProcAddress.
  win::RegisterBuiltInModule(kModuleName, {
      win::Export("InternetOpenA", &InternetOpenA),
      win::Export("InternetConnectA", &InternetConnectA),
      win::Export("FtpSetCurrentDirectoryA", &FtpSetCurrentDirectoryA),
      win::Export("FtpGetCurrentDirectoryA", &FtpGetCurrentDirectoryA),
      win::Export("FtpOpenFileA", &FtpOpenFileA),
      win::Export("FtpGetFileSize", &FtpGetFileSize),
      win::Export("HttpOpenRequestA", &HttpOpenRequestA),
      win::Export("HttpSendRequestA", &HttpSendRequestA),
      win::Export("HttpQueryInfoA", &HttpQueryInfoA),
      win::Export("InternetQueryDataAvailable", &InternetQueryDataAvailable),
      win::Export("InternetReadFile", &InternetReadFile),
      win::Export("InternetCloseHandle", &InternetCloseHandle),
      win::Export("InternetGetLastResponseInfoA", &InternetGetLastResponseInfoA),
  });
}

void UnregisterWinInetModule() { win::UnregisterBuiltInModule(kModuleName); }

}  // namespace inet
