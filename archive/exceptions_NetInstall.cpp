/*
 * Composes the message every ENIL exception carries by joining the given text with the name of the
 * thread's last Windows error, the host of the location being connected to and the server's last
 * response. Error names come from a fixed table searched front to back. The response comes through
 * an entry point handed in by SetLastResponseEntry. Without that entry point, or while no location
 * holds WININET, a fixed text takes the response's place.
 */
#include "archive/exceptions_NetInstall.h"


#include "archive/cmp_TNetInstallLocation.h"
#include "win/last_error.h"

namespace archive {

namespace {

// Null until SetLastResponseEntry is called; while null, LastServerResponse returns "No server
// response".
TInternetGetLastResponseInfo lastResponseEntry = nullptr;

AnsiString Compose(const AnsiString& text) {
  // The error code first: what follows may make calls of its own.
  AnsiString errorName = WinInetErrorName(static_cast<int>(win::GetLastError()));
  // With no connecting location the server part is an empty string.
  AnsiString server = ConnectingNetLocation ? ConnectingNetLocation->LoginInformation->Hostname : AnsiString();
  return rtl::Format("%s. Error message %s. Server %s. Response from server %s",
                     {text, errorName, server, LastServerResponse()});
}

struct ErrorName {
  int code;
  const char* name;
};

// The first entry whose code matches wins; a code not listed yields "Unregistered error code".
constexpr ErrorName kErrorNames[] = {
    {6, "ERROR_INVALID_HANDLE"},
    {12001, "ERROR_INTERNET_OUT_OF_HANDLES"},
    {12002, "ERROR_INTERNET_TIMEOUT"},
    {12003, "ERROR_INTERNET_EXTENDED_ERROR"},
    {12004, "ERROR_INTERNET_INTERNAL_ERROR"},
    {12005, "ERROR_INTERNET_INVALID_URL"},
    {12006, "ERROR_INTERNET_UNRECOGNIZED_SCHEME"},
    {12007, "ERROR_INTERNET_NAME_NOT_RESOLVED"},
    {12008, "ERROR_INTERNET_PROTOCOL_NOT_FOUND"},
    {12009, "ERROR_INTERNET_INVALID_OPTION"},
    {12010, "ERROR_INTERNET_BAD_OPTION_LENGTH"},
    {12011, "ERROR_INTERNET_OPTION_NOT_SETTABLE"},
    {12012, "ERROR_INTERNET_SHUTDOWN"},
    {12013, "ERROR_INTERNET_INCORRECT_USER_NAME"},
    {12014, "ERROR_INTERNET_INCORRECT_PASSWORD"},
    {12015, "ERROR_INTERNET_LOGIN_FAILURE"},
    {12016, "ERROR_INTERNET_INVALID_OPERATION"},
    {12017, "ERROR_INTERNET_OPERATION_CANCELLED"},
    {12018, "ERROR_INTERNET_INCORRECT_HANDLE_TYPE"},
    {12019, "ERROR_INTERNET_INCORRECT_HANDLE_STATE"},
    {12020, "ERROR_INTERNET_NOT_PROXY_REQUEST"},
    {12021, "ERROR_INTERNET_REGISTRY_VALUE_NOT_FOUND"},
    {12022, "ERROR_INTERNET_BAD_REGISTRY_PARAMETER"},
    {12023, "ERROR_INTERNET_NO_DIRECT_ACCESS"},
    {12024, "ERROR_INTERNET_NO_CONTEXT"},
    {12025, "ERROR_INTERNET_NO_CALLBACK"},
    {12026, "ERROR_INTERNET_REQUEST_PENDING"},
    {12027, "ERROR_INTERNET_INCORRECT_FORMAT"},
    {12028, "ERROR_INTERNET_ITEM_NOT_FOUND"},
    {12029, "ERROR_INTERNET_CANNOT_CONNECT"},
    {12030, "ERROR_INTERNET_CONNECTION_ABORTED"},
    {12031, "ERROR_INTERNET_CONNECTION_RESET"},
    {12032, "ERROR_INTERNET_FORCE_RETRY"},
    {12036, "ERROR_INTERNET_HANDLE_EXISTS"},
    {12041, "ERROR_INTERNET_MIXED_SECURITY"},
    {12110, "ERROR_FTP_TRANSFER_IN_PROGRESS"},
    {12111, "ERROR_FTP_DROPPED"},
    {12130, "ERROR_GOPHER_PROTOCOL_ERROR"},
    {12131, "ERROR_GOPHER_NOT_FILE"},
    {12132, "ERROR_GOPHER_DATA_ERROR"},
    {12133, "ERROR_GOPHER_END_OF_DATA"},
    {12134, "ERROR_GOPHER_INVALID_LOCATOR"},
    {12135, "ERROR_GOPHER_INCORRECT_LOCATOR_TYPE"},
    {12136, "ERROR_GOPHER_NOT_GOPHER_PLUS"},
    {12137, "ERROR_GOPHER_ATTRIBUTE_NOT_FOUND"},
    {12138, "ERROR_GOPHER_UNKNOWN_LOCATOR"},
    {12150, "ERROR_HTTP_HEADER_NOT_FOUND"},
    {12151, "ERROR_HTTP_DOWNLEVEL_SERVER"},
    {12152, "ERROR_HTTP_INVALID_SERVER_RESPONSE"},
    {12153, "ERROR_HTTP_INVALID_HEADER"},
    {12154, "ERROR_HTTP_INVALID_QUERY_REQUEST"},
    {12155, "ERROR_HTTP_HEADER_ALREADY_EXISTS"},
};

}  // namespace

// Compose runs in the initializer, so the error, host and response are gathered when the exception
// is constructed, not when its message is read.
ENIL::ENIL(const AnsiString& text) : Exception(Compose(text)) {}

// The format is filled in before Compose: "Cannot open file %s on server" with "a.cab" becomes the
// leading text.
ENIL::ENIL(const AnsiString& format, const rtl::FormatArgs& args)
    : Exception(Compose(rtl::Format(format, args))) {}

AnsiString WinInetErrorName(int code) {
  for (const ErrorName& e : kErrorNames)
    if (e.code == code) return e.name;
  return "Unregistered error code";
}

AnsiString LastServerResponse() {
  AnsiString result = "No server response";
  if (!lastResponseEntry || !AnyLocationHoldsWinInet()) return result;
  // length goes in as the buffer's size and comes back as the count written, so result takes
  // exactly those bytes and needs no terminator; on a failed call result keeps its fallback text.
  char buffer[3000];
  inet::DWORD length = sizeof buffer;
  inet::DWORD error = 0;
  if (lastResponseEntry(&error, buffer, &length)) result.assign(buffer, length);
  return result;
}

// Passing nullptr switches the response lookup off again.
void SetLastResponseEntry(TInternetGetLastResponseInfo entry) { lastResponseEntry = entry; }

}  // namespace archive
