// The exceptions of net install locations. Every ENIL class stores the composed
// message "<text>. Error message <Windows error name>. Server <host of the connecting
// location>. Response from server <the server's last response>", gathered while the
// exception is constructed. The texts are fixed English, never translated.
#pragma once
#include "inet/wininet.h"
#include "rtl/exceptions.h"
#include "rtl/format.h"

namespace archive {

using rtl::AnsiString;

class ENIL : public rtl::Exception {
public:
  explicit ENIL(const AnsiString& text);
  ENIL(const AnsiString& format, const rtl::FormatArgs& args);
  const char* ClassName() const noexcept override { return "ENIL"; }
};

RTL_DECLARE_EXCEPTION(ENIL_FTP, ENIL);
RTL_DECLARE_EXCEPTION(ENIL_HTTP, ENIL);

// A class of the family whose text takes one argument.
#define ARCHIVE_NET_EXCEPTION(Name, Parent, Text)                               \
  class Name : public Parent {                                                  \
  public:                                                                       \
    explicit Name(const AnsiString& argument) : Parent(Text, {argument}) {}     \
    const char* ClassName() const noexcept override { return #Name; }           \
  }

class ENIL_OpenSession : public ENIL {
public:
  ENIL_OpenSession() : ENIL("Cannot open internet connection") {}
  const char* ClassName() const noexcept override { return "ENIL_OpenSession"; }
};
ARCHIVE_NET_EXCEPTION(ENIL_OpenService, ENIL, "Cannot connect to host %s");
ARCHIVE_NET_EXCEPTION(ENIL_FailDataQuery, ENIL, "Could not query file %s on server");
ARCHIVE_NET_EXCEPTION(ENIL_ReadFile, ENIL, "Could not read from file %s on the server");
ARCHIVE_NET_EXCEPTION(ENIL_FileNotFound, ENIL, "Could not find the file %s on the server");
ARCHIVE_NET_EXCEPTION(ENIL_FTPSetDir, ENIL_FTP, "Cannot set directory on server to %s");
ARCHIVE_NET_EXCEPTION(ENIL_FTPOpenFile, ENIL_FTP, "Cannot open file %s on server");
ARCHIVE_NET_EXCEPTION(ENIL_FTPCloseFile, ENIL_FTP, "Cannot close the file %s on the server");
ARCHIVE_NET_EXCEPTION(ENIL_HTTPOpenFile, ENIL_HTTP, "Cannot open file %s on server");
ARCHIVE_NET_EXCEPTION(ENIL_HTTPSendRequest, ENIL_HTTP, "Cannot send request for file %s to the server");

class IENetList : public ENIL {
public:
  IENetList() : ENIL("Cannot add a blank location to the global net location list") {}
  const char* ClassName() const noexcept override { return "IENetList"; }
};

// These three carry their text unchanged.
class ENIL_WriteDestFile : public rtl::Exception {
public:
  ENIL_WriteDestFile(const AnsiString& locationName, const AnsiString& localFile)
      : Exception(rtl::Format("%s could not write to the local dest file %s", {locationName, localFile})) {}
  const char* ClassName() const noexcept override { return "ENIL_WriteDestFile"; }
};

class ENIL_FailLoadWININET : public rtl::Exception {
public:
  ENIL_FailLoadWININET()
      : Exception("Failed to load the Wininet.dll. If this is a hybrid installation, you might "
                  "want to include the WININET.DLL file in the PresetupFiles property of the "
                  "TInstall component") {}
  const char* ClassName() const noexcept override { return "ENIL_FailLoadWININET"; }
};

class ENIL_FailLoadDLLProc : public rtl::Exception {
public:
  explicit ENIL_FailLoadDLLProc(const AnsiString& entryPoint)
      : Exception(rtl::Format("Failed to load the procedure %s from WININET.DLL", {entryPoint})) {}
  const char* ClassName() const noexcept override { return "ENIL_FailLoadDLLProc"; }
};

// The name of a Windows or WININET error code as the Windows headers spell it, or
// "Unregistered error code".
AnsiString WinInetErrorName(int code);

// The server's last response through WININET while a live location holds it, else
// "No server response".
AnsiString LastServerResponse();

// The response entry point found by the latest load of WININET.
using TInternetGetLastResponseInfo = decltype(&inet::InternetGetLastResponseInfoA);
void SetLastResponseEntry(TInternetGetLastResponseInfo entry);

}  // namespace archive
