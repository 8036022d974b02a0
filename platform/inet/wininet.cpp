/*
 * Implements the WININET entry points on top of the handle table and Connection. Each call looks
 * its handle up by value and kind, and failures leave the error number in the thread's last error
 * through Fail. Network work happens inside the calling entry point: FtpOpenFileA and
 * HttpSendRequestA start a transfer and pump it until its data starts or its final headers arrive.
 * After that, InternetQueryDataAvailable and InternetReadFile pump it further. Closing any handle
 * goes through HandleTable::Close, which also closes the handles under it.
 */
#include "inet/wininet.h"

#include <strings.h>

#include <chrono>
#include <cstring>
#include <optional>

#include "inet/curl_library.h"
#include "inet/handles.h"
#include "inet/settings.h"
#include "win/last_error.h"

namespace inet {

namespace {

// The longest a read that has some of its bytes waits for the rest.
constexpr std::chrono::milliseconds kShortReadWait{500};

template <class T>
T Fail(DWORD error, T result) {
  // Only the error number is recorded; the caller's return value passes through unchanged, so one
  // line both sets the error and returns.
  win::SetLastError(error);
  return result;
}

BOOL Fail(DWORD error) { return Fail(error, FALSE); }

// The handle of the given kinds, or nullptr with the last error set.
Handle* Lookup(HINTERNET value, std::initializer_list<HandleKind> kinds) {
  // An unknown value, including one already closed, gives ERROR_INVALID_HANDLE; a live handle of
  // another kind gives ERROR_INCORRECT_HANDLE_TYPE instead.
  Handle* h = CurrentState().handles.Find(value);
  if (!h) return Fail(ERROR_INVALID_HANDLE, static_cast<Handle*>(nullptr));
  for (HandleKind k : kinds)
    if (h->Kind() == k) return h;
  return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE, static_cast<Handle*>(nullptr));
}

std::optional<std::string> Text(const char* s) {
  return s ? std::optional<std::string>(s) : std::nullopt;
}

// Percent-encodes what may not stand in a URL path as it is; with keepSlashes a
// "/" separates path components, otherwise it belongs to the name.
std::string Escape(const std::string& s, bool keepSlashes, const char* alsoKept = "") {
  // Each escaped byte becomes "%" plus two upper-case hex digits, the high nibble first: a space
  // (0x20) becomes "%20", and with keepSlashes false "a/b" becomes "a%2Fb".
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || std::strchr("-._~", c) || (keepSlashes && c == '/') ||
        (c && std::strchr(alsoKept, c))) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// The URL path of an FTP directory, ending in "/": an absolute directory starts
// with an encoded "/" so that libcurl changes to it in one step from the root.
std::string DirectoryUrlPath(const std::string& directory) {
  // Example: "/pub/x" gives start 1 and rest "pub/x", so the path is "/%2Fpub/x/". "docs" gives
  // "/docs/", and "" gives "/". For "///", start is npos and the result is "/%2F/".
  size_t start = directory.find_first_not_of('/');
  bool absolute = !directory.empty() && directory[0] == '/';
  std::string rest = start == std::string::npos ? std::string() : directory.substr(start);
  std::string path = absolute ? "/%2F" : "/";
  path += Escape(rest, true);
  if (path.back() != '/') path += '/';
  return path;
}

std::string JoinDirectory(const std::string& current, const std::string& next) {
  // An absolute next, or no known current directory, replaces the current one outright; otherwise
  // they are joined with exactly one "/": "/pub" or "/pub/" with "x" gives "/pub/x". Parts such as
  // ".." are left for the server to resolve.
  if (current.empty() || (!next.empty() && next[0] == '/')) return next;
  return current.back() == '/' ? current + next : current + "/" + next;
}

BOOL CopyText(const std::string& text, char* buffer, DWORD* length) {
  if (!length) return Fail(ERROR_INVALID_PARAMETER);
  // A null buffer acts as a size query. *length is set to the size with the terminating NUL, and
  // the success path then reports the length without it: for "abc", 4 bytes are needed and 3 is
  // returned.
  if (!buffer || *length < text.size() + 1) {
    *length = static_cast<DWORD>(text.size() + 1);
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  *length = static_cast<DWORD>(text.size());
  return TRUE;
}

// A started transfer, or nullptr with the last error set.
Transfer* StartedTransfer(HINTERNET file) {
  // If Lookup fails, t is already null with the error set. A transfer not yet sent, or one whose
  // send failed, is refused with the handle-state error.
  auto* t = static_cast<Transfer*>(Lookup(file, {HandleKind::FtpFile, HandleKind::HttpRequest}));
  if (t && !t->sent) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE, static_cast<Transfer*>(nullptr));
  return t;
}

// The value of the index-th header of that name in the final response.
std::optional<std::string> HeaderValue(const Exchange& ex, const char* name, DWORD index) {
  size_t n = std::strlen(name);
  for (const std::string& line : ex.headers) {
    // Because of the short-circuit, index is counted down only on lines whose name matches, so
    // index 1 returns the second such header. The name must be followed directly by ":", and
    // leading blanks of the value are dropped.
    if (line.size() > n && line[n] == ':' && strncasecmp(line.c_str(), name, n) == 0 && index-- == 0) {
      size_t start = line.find_first_not_of(" \t", n + 1);
      return start == std::string::npos ? std::string() : line.substr(start);
    }
  }
  return std::nullopt;
}

}  // namespace

HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy,
                        const char* proxyBypass, DWORD /*flags*/) {
  // Without libcurl there is no session; the last response says why.
  if (std::string reason = StartCurl(); !reason.empty()) {
    // StartCurl's reason is kept as the last response so that InternetGetLastResponseInfoA can
    // report why no session exists.
    CurrentState().lastResponse = reason;
    return Fail(ERROR_INTERNET_INTERNAL_ERROR, HINTERNET{});
  }
  std::string proxies, bypass;
  switch (accessType) {
    case INTERNET_OPEN_TYPE_PRECONFIG:
      proxies = MachineProxy();
      bypass = MachineProxyBypass();
      break;
    case INTERNET_OPEN_TYPE_DIRECT:
      break;
    case INTERNET_OPEN_TYPE_PROXY:
      // A named proxy is required for this access type; its bypass list may be absent and is then
      // empty.
      if (!proxy || !*proxy) return Fail(ERROR_INVALID_PARAMETER, HINTERNET{});
      proxies = proxy;
      bypass = proxyBypass ? proxyBypass : "";
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER, HINTERNET{});
  }
  return CurrentState().handles.Add(
      std::make_unique<Session>(agent ? agent : "", std::move(proxies), std::move(bypass)));
}

HINTERNET InternetConnectA(HINTERNET internet, const char* serverName, INTERNET_PORT port,
                           const char* userName, const char* password, DWORD service,
                           DWORD /*flags*/, DWORD_PTR /*context*/) {
  auto* session = static_cast<Session*>(Lookup(internet, {HandleKind::Session}));
  if (!session) return nullptr;
  if (!serverName || !*serverName || (service != INTERNET_SERVICE_FTP && service != INTERNET_SERVICE_HTTP))
    return Fail(ERROR_INVALID_PARAMETER, HINTERNET{});
  bool ftp = service == INTERNET_SERVICE_FTP;

  // "host", "host:port", "[v6]" or "[v6]:port"; a port in the name stands.
  std::string host = serverName, portText;
  // "[::1]:2121" gives host "::1" and port text "2121". An unbracketed name with two or more
  // colons, such as "::1", stays whole as the host, and a "[" without "]" is an invalid URL.
  if (host[0] == '[') {
    size_t close = host.find(']');
    if (close == std::string::npos) return Fail(ERROR_INTERNET_INVALID_URL, HINTERNET{});
    if (close + 1 < host.size() && host[close + 1] == ':') portText = host.substr(close + 2);
    host = host.substr(1, close - 1);
  } else if (size_t colon = host.find(':'); colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
    portText = host.substr(colon + 1);
    host.resize(colon);
  }
  long number = port;
  if (!portText.empty()) {
    char* end = nullptr;
    number = std::strtol(portText.c_str(), &end, 10);
    // Trailing text ("80x") or a port outside 1 to 65535 is an invalid URL. A port taken from the
    // name overrides the port argument.
    if (*end || number <= 0 || number > 65535) return Fail(ERROR_INTERNET_INVALID_URL, HINTERNET{});
  }
  if (number == INTERNET_INVALID_PORT_NUMBER)
    number = ftp ? INTERNET_DEFAULT_FTP_PORT : INTERNET_DEFAULT_HTTP_PORT;

  auto connection = std::make_unique<Connection>(session, ftp, host, number, Text(userName), Text(password));
  Connection& c = *connection;
  // The connection is added to the table before logging in, so a failed login closes it through
  // the table like any other handle. The value it took is not handed out again.
  HINTERNET value = CurrentState().handles.Add(std::move(connection));
  if (ftp) {
    // WININET logs in to an FTP server at once; the reply to PWD names the login directory.
    Exchange login;
    DWORD error = 0;
    if (!c.Run(login, c.UrlBase() + "/", {}, error)) {
      // c stays valid here because the table owns the connection until this Close.
      CurrentState().handles.Close(&c);
      return Fail(error, HINTERNET{});
    }
    // An empty workingDirectory (no 257 reply) leaves the directory unknown, which
    // FtpGetCurrentDirectoryA then reports as "/".
    c.directory = login.workingDirectory;
  }
  return value;
}

BOOL FtpSetCurrentDirectoryA(HINTERNET connect, const char* directory) {
  auto* c = static_cast<Connection*>(Lookup(connect, {HandleKind::FtpConnection}));
  if (!c) return FALSE;
  if (!directory) return Fail(ERROR_INVALID_PARAMETER);
  // Changes from the current directory, as the server would, and asks where it ended.
  std::string target = JoinDirectory(c->directory, directory);
  Exchange ex;
  DWORD error = 0;
  // The trailing PWD makes the server name the directory it ended in; without such a reply the
  // joined path is kept as the current directory.
  if (!c->Run(ex, c->UrlBase() + DirectoryUrlPath(target), {"PWD"}, error)) return Fail(error);
  c->directory = ex.workingDirectory.empty() ? target : ex.workingDirectory;
  return TRUE;
}

BOOL FtpGetCurrentDirectoryA(HINTERNET connect, char* directory, DWORD* length) {
  auto* c = static_cast<Connection*>(Lookup(connect, {HandleKind::FtpConnection}));
  if (!c) return FALSE;
  return CopyText(c->directory.empty() ? "/" : c->directory, directory, length);
}

HINTERNET FtpOpenFileA(HINTERNET connect, const char* fileName, DWORD access, DWORD flags,
                       DWORD_PTR /*context*/) {
  auto* c = static_cast<Connection*>(Lookup(connect, {HandleKind::FtpConnection}));
  if (!c) return nullptr;
  // Only reading is supported; any other access is an invalid parameter.
  if (!fileName || !*fileName || access != GENERIC_READ) return Fail(ERROR_INVALID_PARAMETER, HINTERNET{});
  auto transfer = std::make_unique<Transfer>(c, HandleKind::FtpFile);
  Transfer& t = *transfer;
  t.flags = flags;
  HINTERNET value = CurrentState().handles.Add(std::move(transfer));
  DWORD error = 0;
  // The file name is escaped with its slashes encoded, so it forms one path component inside the
  // connection's current directory.
  std::string url = c->UrlBase() + DirectoryUrlPath(c->directory) + Escape(fileName, false);
  if (c->Start(t, url, error)) {
    t.sent = true;
    c->Pump(t.ex, [&t] { return t.ex.ready; });
    // A transfer that has not ended has started sending, and one that ended without error has
    // delivered all its data into the buffer. Either way the handle is returned and its data read
    // later.
    if (!t.ex.done || t.ex.result == CURLE_OK) return value;
    error = ErrorFromCurl(t.ex.result);
  }
  // The failure path covers both a failed Start and an exchange that ended in error. The handle is
  // removed from the table before the error is reported.
  CurrentState().handles.Close(&t);
  return Fail(error, HINTERNET{});
}

DWORD FtpGetFileSize(HINTERNET file, DWORD* fileSizeHigh) {
  auto* t = static_cast<Transfer*>(Lookup(file, {HandleKind::FtpFile}));
  if (!t) return INVALID_FILE_SIZE;
  // libcurl asks the server with SIZE before it fetches a file and keeps the answer
  // on the connection's handle, which the open file holds until it is closed.
  curl_off_t size = -1;
  // A size of -1 means the server reported none, so the value is checked as well as the call's
  // result.
  if (Curl().easy_getinfo(t->ex.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size) != CURLE_OK || size < 0)
    return Fail(ERROR_INTERNET_ITEM_NOT_FOUND, INVALID_FILE_SIZE);
  // Example: 5 GiB (0x140000000) gives 1 in *fileSizeHigh and 0x40000000 as the return value.
  if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size) >> 32);
  return static_cast<DWORD>(size);
}

HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* objectName,
                           const char* /*version*/, const char* referrer,
                           const char** acceptTypes, DWORD flags, DWORD_PTR /*context*/) {
  auto* c = static_cast<Connection*>(Lookup(connect, {HandleKind::HttpConnection}));
  if (!c) return nullptr;
  auto request = std::make_unique<Transfer>(c, HandleKind::HttpRequest);
  // A null or empty verb defaults to GET, and a null or empty object to "/".
  request->verb = verb && *verb ? verb : "GET";
  request->object = objectName && *objectName ? objectName : "/";
  request->flags = flags;
  if (referrer && *referrer) request->headerLines.push_back(std::string("Referer: ") + referrer);
  if (acceptTypes && *acceptTypes) {
    std::string accept = "Accept: ";
    for (const char** type = acceptTypes; *type; ++type)
      accept += (type == acceptTypes ? "" : ", ") + std::string(*type);
    request->headerLines.push_back(accept);
  }
  // There is no cache here; a reload also keeps proxies from answering from theirs.
  if (flags & INTERNET_FLAG_RELOAD) {
    request->headerLines.push_back("Cache-Control: no-cache");
    request->headerLines.push_back("Pragma: no-cache");
  }
  return CurrentState().handles.Add(std::move(request));
}

BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength,
                      void* optional, DWORD optionalLength) {
  auto* t = static_cast<Transfer*>(Lookup(request, {HandleKind::HttpRequest}));
  if (!t) return FALSE;
  Connection* c = t->GetConnection();
  if (headers) {
    // A length of 0xFFFFFFFF means the header text ends at its NUL.
    size_t length = headersLength == 0xFFFFFFFF ? std::strlen(headers) : headersLength;
    std::string text(headers, length);
    size_t i = 0;
    // Lines split at each CR or LF, and empty pieces are skipped: "A: 1\r\nB: 2\r\n" gives two
    // lines, appended after those added by HttpOpenRequestA.
    while (i < text.size()) {
      size_t end = text.find_first_of("\r\n", i);
      if (end == std::string::npos) end = text.size();
      if (end > i) t->headerLines.push_back(text.substr(i, end - i));
      i = end + 1;
    }
  }
  // Without optional data the body is empty, whatever optionalLength says.
  t->body.assign(static_cast<const char*>(optional), optional ? optionalLength : 0);
  std::string object = t->object[0] == '/' ? t->object : "/" + t->object;
  DWORD error = 0;
  // "%" and the query and sub-delimiter characters are kept, so an already encoded object and its
  // query pass through: "/a b?x=1" becomes "/a%20b?x=1".
  if (!c->Start(*t, c->UrlBase() + Escape(object, true, "%?&=;:@!$'()*+,"), error)) return Fail(error);
  t->sent = true;
  c->Pump(t->ex, [t] { return t->ex.ready; });
  if (t->ex.done && t->ex.result != CURLE_OK) {
    // Clearing sent makes later queries and reads refuse this request with the handle-state error
    // until it is sent again successfully.
    t->sent = false;
    return Fail(ErrorFromCurl(t->ex.result));
  }
  return TRUE;
}

BOOL HttpQueryInfoA(HINTERNET request, DWORD infoLevel, void* buffer, DWORD* bufferLength,
                    DWORD* index) {
  auto* t = static_cast<Transfer*>(Lookup(request, {HandleKind::HttpRequest}));
  if (!t) return FALSE;
  if (!t->sent) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (!bufferLength) return Fail(ERROR_INVALID_PARAMETER);
  const Exchange& ex = t->ex;
  DWORD occurrence = index ? *index : 0;
  std::optional<std::string> value;
  // Only the low 16 bits choose what is asked; modifier flags such as HTTP_QUERY_FLAG_NUMBER sit
  // above them.
  switch (infoLevel & 0xFFFF) {
    case HTTP_QUERY_CONTENT_LENGTH:
      value = HeaderValue(ex, "Content-Length", occurrence);
      break;
    case HTTP_QUERY_STATUS_CODE:
      if (occurrence == 0) value = std::to_string(ex.status);
      break;
    case HTTP_QUERY_STATUS_TEXT:
      if (occurrence == 0) {
        size_t code = ex.statusLine.find(' ');
        // Example: "HTTP/1.1 404 Not Found" has spaces at 8 and 12, giving "Not Found". "HTTP/1.1
        // 200" has no second space and gives "".
        size_t text = code == std::string::npos ? code : ex.statusLine.find(' ', code + 1);
        value = text == std::string::npos ? std::string() : ex.statusLine.substr(text + 1);
      }
      break;
    case HTTP_QUERY_RAW_HEADERS_CRLF:
      if (occurrence == 0) {
        value = ex.statusLine + "\r\n";
        // The raw block is the status line and each header, each ended by CRLF, then one more CRLF
        // as the blank line that ends it.
        for (const std::string& line : ex.headers) *value += line + "\r\n";
        *value += "\r\n";
      }
      break;
    default:
      return Fail(ERROR_HTTP_INVALID_QUERY_REQUEST);
  }
  if (!value) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
  if (infoLevel & HTTP_QUERY_FLAG_NUMBER) {
    if (!buffer || *bufferLength < sizeof(DWORD)) {
      *bufferLength = sizeof(DWORD);
      return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // Text that is not a number converts to 0 rather than failing.
    DWORD number = static_cast<DWORD>(std::strtoul(value->c_str(), nullptr, 10));
    std::memcpy(buffer, &number, sizeof number);
    *bufferLength = sizeof number;
  } else if (!CopyText(*value, static_cast<char*>(buffer), bufferLength)) {
    return FALSE;
  }
  // Advancing *index after each success lets a caller step through repeated headers until the
  // not-found error.
  if (index) ++*index;
  return TRUE;
}

BOOL InternetQueryDataAvailable(HINTERNET file, DWORD* bytesAvailable, DWORD /*flags*/,
                                DWORD_PTR /*context*/) {
  Transfer* t = StartedTransfer(file);
  if (!t) return FALSE;
  if (!bytesAvailable) return Fail(ERROR_INVALID_PARAMETER);
  // Pumping stops at the first buffered byte or when the exchange ends. At a clean end nothing is
  // buffered and 0 is reported.
  t->GetConnection()->Pump(t->ex, [t] { return t->ex.Buffered() > 0; });
  if (t->ex.Buffered() == 0 && t->ex.result != CURLE_OK) return Fail(ErrorFromCurl(t->ex.result));
  *bytesAvailable = static_cast<DWORD>(std::min<size_t>(t->ex.Buffered(), 0xFFFFFFFF));
  return TRUE;
}

BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD bytesToRead, DWORD* bytesRead) {
  Transfer* t = StartedTransfer(file);
  if (!t) return FALSE;
  if (!bytesRead || (!buffer && bytesToRead)) return Fail(ERROR_INVALID_PARAMETER);
  *bytesRead = 0;
  // The counter advances only while the switch is on. With failingRead 3, the first two reads
  // succeed, and the third and every later one fail.
  if (t->failingRead > 0 && ++t->reads >= t->failingRead) return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
  Exchange& ex = t->ex;
  // What is buffered first; then, while it waits, libcurl writes into the buffer itself.
  size_t n = std::min<size_t>(bytesToRead, ex.Buffered());
  if (n) std::memcpy(buffer, ex.data.data() + ex.readPos, n);
  ex.readPos += n;
  if (n < bytesToRead && !ex.done) {
    ex.want = bytesToRead;
    // Setting target and want lets libcurl's callbacks write past the bytes already copied,
    // straight into the caller's buffer.
    ex.target = static_cast<char*>(buffer) + n;
    ex.targetSize = bytesToRead - n;
    ex.targetFilled = 0;
    // A slow server's bytes are handed out after a short wait rather than when the
    // buffer is full, so that the caller's loop comes round whatever the rate.
    const auto shortReadAt = std::chrono::steady_clock::now() + kShortReadWait;
    // Pumping stops when the buffer is full or the exchange ends. It also stops once some bytes
    // are in and half a second has passed since the wait began.
    t->GetConnection()->Pump(ex, [&] {
      return ex.targetFilled == ex.targetSize ||
             (n + ex.targetFilled > 0 && std::chrono::steady_clock::now() >= shortReadAt);
    });
    n += ex.targetFilled;
    // The caller's buffer must not be written after this read returns, so the target is cleared
    // before anything else can pump the exchange.
    ex.target = nullptr;
    ex.want = 0;
  }
  // Zero bytes with a clean result is the end of the data and succeeds; zero bytes after a failed
  // exchange reports its error.
  if (n == 0 && ex.result != CURLE_OK) return Fail(ErrorFromCurl(ex.result));
  *bytesRead = static_cast<DWORD>(n);
  return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle) {
  Handle* h = CurrentState().handles.Find(handle);
  if (!h) return Fail(ERROR_INVALID_HANDLE);
  bool transfer = h->Kind() == HandleKind::FtpFile || h->Kind() == HandleKind::HttpRequest;
  // The handle is closed even when the close fault switch then reports a failure. The value is
  // gone in either case.
  CurrentState().handles.Close(h);
  if (transfer && CloseFails()) return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
  return TRUE;
}

BOOL InternetGetLastResponseInfoA(DWORD* error, char* buffer, DWORD* bufferLength) {
  // No error number is kept for the response, so *error is always 0.
  if (error) *error = 0;
  return CopyText(CurrentState().lastResponse, buffer, bufferLength);
}

}  // namespace inet
