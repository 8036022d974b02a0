// The WININET entry points the suite uses, with WININET's handle model: a session
// handle from InternetOpenA, connection handles under it, FTP file and HTTP request
// handles under those; closing a handle closes the handles under it. Everything is
// synchronous. Failures return an empty handle or FALSE and leave the error number
// in the calling thread's last error (win::GetLastError).
#pragma once
#include <cstdint>

#include "win/types.h"

namespace inet {

using win::BOOL;
using win::DWORD;
using win::FALSE;
using win::TRUE;
using DWORD_PTR = uintptr_t;
using INTERNET_PORT = uint16_t;
using HINTERNET = void*;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;  // the machine's proxy setting
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;  // the protocol's default
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr DWORD INTERNET_SERVICE_FTP = 1;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;

using win::GENERIC_READ;
using win::INVALID_FILE_SIZE;
constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 1;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 2;

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_EXISTING_CONNECT = 0x20000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;

constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;
constexpr DWORD HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;  // the value as a DWORD

// Error numbers left in the last error.
using win::ERROR_INSUFFICIENT_BUFFER;
using win::ERROR_INVALID_HANDLE;
using win::ERROR_INVALID_PARAMETER;
using win::ERROR_NOT_ENOUGH_MEMORY;
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;  // see InternetGetLastResponseInfoA
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_LOGIN_FAILURE = 12015;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_ITEM_NOT_FOUND = 12028;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr DWORD ERROR_FTP_TRANSFER_IN_PROGRESS = 12110;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_INVALID_QUERY_REQUEST = 12154;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy,
                        const char* proxyBypass, DWORD flags);
// An FTP connection logs in at once; an HTTP connection reaches the server with the
// first request. The server name may carry ":port", which a port of 0 leaves in force.
HINTERNET InternetConnectA(HINTERNET internet, const char* serverName, INTERNET_PORT port,
                           const char* userName, const char* password, DWORD service,
                           DWORD flags, DWORD_PTR context);
BOOL FtpSetCurrentDirectoryA(HINTERNET connect, const char* directory);
// The server's current directory as it names it.
BOOL FtpGetCurrentDirectoryA(HINTERNET connect, char* directory, DWORD* length);
HINTERNET FtpOpenFileA(HINTERNET connect, const char* fileName, DWORD access, DWORD flags,
                       DWORD_PTR context);
// The size of an open FTP file as the server reported it (its answer to SIZE, or
// the size it announced when it started sending): the low 32 bits, the high ones in
// *fileSizeHigh. INVALID_FILE_SIZE with the last error when it reported none.
DWORD FtpGetFileSize(HINTERNET file, DWORD* fileSizeHigh);
HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* objectName,
                           const char* version, const char* referrer,
                           const char** acceptTypes, DWORD flags, DWORD_PTR context);
// Sends the request, follows redirects and returns once the final response's headers
// are in, whatever its status.
BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength,
                      void* optional, DWORD optionalLength);
BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* bufferLength,
                    DWORD* index);
// Waits for data and reports how many bytes can be read at once (0 at the end).
BOOL InternetQueryDataAvailable(HINTERNET file, DWORD* bytesAvailable, DWORD flags,
                                DWORD_PTR context);
// Reads exactly the bytes asked, fewer only at the end of the data, 0 after it.
BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD bytesToRead, DWORD* bytesRead);
BOOL InternetCloseHandle(HINTERNET handle);
// The server's last response text on this thread (FTP reply lines, an HTTP status line).
BOOL InternetGetLastResponseInfoA(DWORD* error, char* buffer, DWORD* bufferLength);

}  // namespace inet
