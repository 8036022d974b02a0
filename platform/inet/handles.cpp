#include "inet/handles.h"

#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "inet/curl_library.h"
#include "inet/settings.h"

namespace inet {

namespace {

using Clock = std::chrono::steady_clock;

// Received data is buffered up to this much (or what the reader waits for) before
// the transfer is paused.
constexpr size_t kBufferCap = 1 << 20;
// libcurl's block, the most it takes from the socket in one call. A download reads
// 8 KB at a time; blocks of that size would cost a receive call per read, which is
// dearer than copying the rest of a large block through the buffer.
constexpr long kReceiveBufferSize = 512 * 1024;

std::string WithoutLineEnd(const char* p, size_t n) {
  while (n > 0 && (p[n - 1] == '\n' || p[n - 1] == '\r')) --n;
  return std::string(p, n);
}

bool StartsWithDigits(const std::string& s) {
  return s.size() >= 3 && std::isdigit(static_cast<unsigned char>(s[0])) &&
         std::isdigit(static_cast<unsigned char>(s[1])) &&
         std::isdigit(static_cast<unsigned char>(s[2]));
}

// The directory a 257 reply names: the text between the first quote and its mate,
// a doubled quote standing for one.
std::string QuotedPath(const std::string& reply) {
  size_t i = reply.find('"');
  if (i == std::string::npos) return {};
  std::string path;
  for (++i; i < reply.size(); ++i) {
    if (reply[i] == '"') {
      if (i + 1 < reply.size() && reply[i + 1] == '"') {
        path += '"';
        ++i;
      } else {
        break;
      }
    } else {
      path += reply[i];
    }
  }
  return path;
}

void NoteHttpHeader(Exchange& ex, const std::string& line) {
  if (line.compare(0, 5, "HTTP/") == 0) {
    size_t blank = line.find(' ');
    ex.status = blank == std::string::npos ? 0 : std::atol(line.c_str() + blank + 1);
    ex.statusLine = line;
    ex.headers.clear();
    ex.hasLocation = false;
    CurrentState().lastResponse = line;
  } else if (line.empty()) {
    bool redirect = ex.status / 100 == 3 && ex.status != 304 && ex.hasLocation;
    if (ex.status >= 200 && !redirect) ex.ready = true;
  } else {
    ex.headers.push_back(line);
    if (strncasecmp(line.c_str(), "location:", 9) == 0) ex.hasLocation = true;
  }
}

void NoteFtpReply(Exchange& ex, const std::string& rawLine, const std::string& line) {
  State& state = CurrentState();
  std::string& code = state.responseCode;
  if (state.responseComplete) {
    state.lastResponse = rawLine;
    code = StartsWithDigits(line) ? line.substr(0, 3) : std::string();
    state.responseComplete = !(line.size() > 3 && line[3] == '-');
  } else {
    state.lastResponse += rawLine;
    state.responseComplete = line.compare(0, 4, code + " ") == 0;
  }
  if (!state.responseComplete || code.empty()) return;
  if (code[0] == '1') ex.ready = true;  // the server started sending the file
  if (code == "257") ex.workingDirectory = QuotedPath(line);
}

size_t OnHeader(char* p, size_t size, size_t n, void* userdata) {
  Exchange& ex = *static_cast<Exchange*>(userdata);
  size_t len = size * n;
  ex.lastActivity = Clock::now();
  std::string line = WithoutLineEnd(p, len);
  if (ex.http) {
    NoteHttpHeader(ex, line);
  } else {
    NoteFtpReply(ex, std::string(p, len), line);
  }
  return len;
}

size_t OnData(char* p, size_t size, size_t n, void* userdata) {
  Exchange& ex = *static_cast<Exchange*>(userdata);
  size_t len = size * n;
  if (!ex.target && ex.Buffered() >= std::max(kBufferCap, ex.want)) {
    ex.paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  ex.ready = true;
  ex.lastActivity = Clock::now();
  ex.windowBytes += len;
  size_t direct = 0;
  if (ex.target) {  // a reader waits, and nothing is buffered before this
    direct = std::min(len, ex.targetSize - ex.targetFilled);
    std::memcpy(ex.target + ex.targetFilled, p, direct);
    ex.targetFilled += direct;
    // A full reader stops libcurl from receiving more before its next read, so that
    // the next block goes straight into that read's buffer too.
    if (ex.targetFilled == ex.targetSize) {
      ex.paused = true;
      Curl().easy_pause(ex.easy, CURLPAUSE_RECV);
    }
    if (direct == len) return len;
  }
  if (ex.readPos == ex.data.size()) {
    ex.data.clear();
    ex.readPos = 0;
  } else if (ex.readPos >= kBufferCap) {
    ex.data.erase(ex.data.begin(), ex.data.begin() + static_cast<ptrdiff_t>(ex.readPos));
    ex.readPos = 0;
  }
  ex.data.insert(ex.data.end(), p + direct, p + len);
  return len;
}

std::vector<std::string> SplitList(const std::string& text, const char* separators) {
  std::vector<std::string> items;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of(separators, i);
    if (end == std::string::npos) end = text.size();
    if (end > i) items.push_back(text.substr(i, end - i));
    i = end + 1;
  }
  return items;
}

// The proxy WININET would use for a scheme: the "scheme=" entry, else the plain one.
std::string ProxyFor(const std::string& proxies, const std::string& scheme) {
  std::string plain;
  for (const std::string& entry : SplitList(proxies, " ;")) {
    size_t eq = entry.find('=');
    if (eq == std::string::npos) {
      if (plain.empty()) plain = entry;
    } else if (strcasecmp(entry.substr(0, eq).c_str(), scheme.c_str()) == 0) {
      return entry.substr(eq + 1);
    }
  }
  return plain;
}

bool Bypassed(const std::string& bypass, const std::string& host) {
  for (const std::string& entry : SplitList(bypass, " ;,")) {
    if (entry == "<local>") {
      if (host.find('.') == std::string::npos) return true;
    } else if (fnmatch(entry.c_str(), host.c_str(), FNM_CASEFOLD) == 0) {
      return true;
    }
  }
  return false;
}

// Whether a window of waiting for the transfer's data has ended with fewer bytes than
// the floor asks; the reader's own time between its waits is not counted, nor the
// wait for the server to start sending.
bool BelowRateFloor(Exchange& ex, Clock::time_point now) {
  const Clock::duration waited = now - ex.lastWait;
  ex.lastWait = now;
  if (!ex.ready || ex.rateFloor <= 0 || ex.rateWindowMs <= 0) return false;
  ex.windowWaited += waited;
  if (ex.windowWaited < std::chrono::milliseconds(ex.rateWindowMs)) return false;
  const bool slow = ex.windowBytes * 1000 < static_cast<uint64_t>(ex.rateFloor) * static_cast<uint64_t>(ex.rateWindowMs);
  ex.windowWaited = {};
  ex.windowBytes = 0;
  return slow;
}

// A request's failure quotes the server's answer to that request, or nothing when
// the server gave none: an earlier request's answer is forgotten when the next starts.
void ForgetLastResponse() {
  State& state = CurrentState();
  state.lastResponse.clear();
  state.responseCode.clear();
  state.responseComplete = true;
}

}  // namespace

Connection::Connection(Session* session, bool ftp, std::string host, long port,
                       std::optional<std::string> user, std::optional<std::string> password)
    : Handle(ftp ? HandleKind::FtpConnection : HandleKind::HttpConnection, session),
      host(std::move(host)), port(port), user(std::move(user)), password(std::move(password)) {
  multi_ = Curl().multi_init();
  easy_ = Curl().easy_init();
}

Connection::~Connection() {
  Detach();
  Curl().easy_cleanup(easy_);
  Curl().multi_cleanup(multi_);
}

std::string Connection::UrlBase() const {
  std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return (Ftp() ? "ftp://" : "http://") + name + ":" + std::to_string(port);
}

void Connection::Configure(Exchange& ex, const std::string& url) {
  ex = Exchange();
  ex.easy = easy_;
  ex.http = !Ftp();
  ex.receiveTimeoutMs = ReceiveTimeoutMs();
  ex.rateFloor = RateFloor();
  ex.rateWindowMs = RateWindowMs();
  Curl().easy_reset(easy_);
  Curl().easy_setopt(easy_, CURLOPT_URL, url.c_str());
  Curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(easy_, CURLOPT_VERBOSE, 0L);
  Curl().easy_setopt(easy_, CURLOPT_ERRORBUFFER, curlError_);
  curlError_[0] = '\0';
  Curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, Ftp() ? "ftp" : "http");
  Curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &OnData);
  Curl().easy_setopt(easy_, CURLOPT_WRITEDATA, &ex);
  Curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &OnHeader);
  Curl().easy_setopt(easy_, CURLOPT_HEADERDATA, &ex);
  Curl().easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  Curl().easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs());
  // Credentials go through their own options: a URL carrying them could be logged.
  if (user && !user->empty()) {
    Curl().easy_setopt(easy_, CURLOPT_USERNAME, user->c_str());
    Curl().easy_setopt(easy_, CURLOPT_PASSWORD, password ? password->c_str() : "");
    if (!Ftp()) Curl().easy_setopt(easy_, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  }
  // The proxy is the session's, never the host environment's.
  const Session& session = *GetSession();
  std::string proxy = Bypassed(session.bypass, host) ? std::string()
                                                     : ProxyFor(session.proxy, Ftp() ? "ftp" : "http");
  Curl().easy_setopt(easy_, CURLOPT_PROXY, proxy.c_str());
  if (proxy.empty()) {
    Curl().easy_setopt(easy_, CURLOPT_NOPROXY, "*");
  } else if (Ftp()) {
    Curl().easy_setopt(easy_, CURLOPT_HTTPPROXYTUNNEL, 1L);
  }
  if (Ftp()) {
    Curl().easy_setopt(easy_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    Curl().easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     std::max(1L, (ex.receiveTimeoutMs + 999) / 1000));
  } else {
    Curl().easy_setopt(easy_, CURLOPT_USERAGENT, session.agent.c_str());
    Curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
    Curl().easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    Curl().easy_setopt(easy_, CURLOPT_PATH_AS_IS, 1L);
  }
}

void Connection::Attach(Exchange& ex) {
  ex.lastActivity = Clock::now();
  if (NameResolutionFails()) {
    ex.done = true;
    ex.result = CURLE_COULDNT_RESOLVE_HOST;
    return;
  }
  if (Curl().multi_add_handle(multi_, easy_) != CURLM_OK) {
    ex.done = true;
    ex.result = CURLE_FAILED_INIT;
    return;
  }
  attached_ = &ex;
}

void Connection::PollOnce(Exchange& ex, bool wait) {
  if (ex.paused && ex.Buffered() < std::max(kBufferCap, ex.want)) {
    ex.paused = false;
    Curl().easy_pause(easy_, CURLPAUSE_CONT);
  }
  if (!wait) {
    int running = 0;
    if (Curl().multi_perform(multi_, &running) != CURLM_OK) {
      ex.done = true;
      ex.result = CURLE_OUT_OF_MEMORY;
      return;
    }
    int queued = 0;
    while (CURLMsg* msg = Curl().multi_info_read(multi_, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy_) {
        ex.done = true;
        ex.result = msg->data.result;
        // An outcome without a WININET number of its own keeps libcurl's account
        // as the last response, so that the message names the cause.
        if (ErrorFromCurl(ex.result) == ERROR_INTERNET_INTERNAL_ERROR)
          CurrentState().lastResponse = "libcurl error " + std::to_string(ex.result) + ": " + curlError_;
      }
    }
    // A finished transfer gives its server connection back at once. An FTP file
    // keeps the connection busy until it is closed, as WININET's does.
    if (ex.done) {
      Detach();
      if (!Ftp()) active_ = nullptr;
    }
    return;
  }
  const Clock::time_point now = Clock::now();
  auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - ex.lastActivity);
  long left = ex.receiveTimeoutMs - static_cast<long>(idle.count());
  if (left <= 0 || BelowRateFloor(ex, now)) {
    ex.done = true;
    ex.result = CURLE_OPERATION_TIMEDOUT;
    return;
  }
  // Short waits: libcurl sets no timer while it prepares an FTP data connection on
  // a reused control connection, so a long wait would stall there.
  Curl().multi_poll(multi_, nullptr, 0, static_cast<int>(std::min(left, 10L)), nullptr);
}

void Connection::Finish(Exchange& ex) {
  if (attached_ == &ex) {
    if (ex.paused) {
      // Let libcurl drop what it holds back rather than deliver it later.
      ex.want = SIZE_MAX;
      Curl().easy_pause(easy_, CURLPAUSE_CONT);
    }
    Detach();
  }
  if (active_ && &active_->ex == &ex) active_ = nullptr;
}

void Connection::Detach() {
  if (!attached_) return;
  Curl().multi_remove_handle(multi_, easy_);
  attached_ = nullptr;
}

bool Connection::Run(Exchange& ex, const std::string& url,
                     const std::vector<std::string>& postQuote, DWORD& error) {
  ForgetLastResponse();
  if (active_) {
    error = ERROR_FTP_TRANSFER_IN_PROGRESS;
    return false;
  }
  Configure(ex, url);
  Curl().easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  curl_slist* commands = nullptr;
  for (const std::string& c : postQuote) commands = Curl().slist_append(commands, c.c_str());
  Curl().easy_setopt(easy_, CURLOPT_POSTQUOTE, commands);
  Attach(ex);
  Pump(ex, [] { return false; });
  Finish(ex);
  Curl().easy_setopt(easy_, CURLOPT_POSTQUOTE, nullptr);
  Curl().slist_free_all(commands);
  error = ErrorFromCurl(ex.result);
  return ex.result == CURLE_OK;
}

bool Connection::Start(Transfer& transfer, const std::string& url, DWORD& error) {
  ForgetLastResponse();
  if (active_ && active_ != &transfer) {
    error = Ftp() ? ERROR_FTP_TRANSFER_IN_PROGRESS : ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    return false;
  }
  Finish(transfer.ex);
  Configure(transfer.ex, url);
  if (Ftp()) {
    Curl().easy_setopt(easy_, CURLOPT_TRANSFERTEXT,
                     (transfer.flags & 3) == FTP_TRANSFER_TYPE_ASCII ? 1L : 0L);
  } else {
    if (strcasecmp(transfer.verb.c_str(), "HEAD") == 0) {
      Curl().easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    } else if (strcasecmp(transfer.verb.c_str(), "GET") != 0) {
      Curl().easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, transfer.verb.c_str());
    }
    if (!transfer.body.empty()) {
      Curl().easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(transfer.body.size()));
      Curl().easy_setopt(easy_, CURLOPT_POSTFIELDS, transfer.body.data());
    }
    Curl().slist_free_all(transfer.requestHeaders);
    transfer.requestHeaders = nullptr;
    for (const std::string& line : transfer.headerLines)
      transfer.requestHeaders = Curl().slist_append(transfer.requestHeaders, line.c_str());
    Curl().easy_setopt(easy_, CURLOPT_HTTPHEADER, transfer.requestHeaders);
  }
  transfer.failingRead = FirstFailingRead();
  transfer.reads = 0;
  active_ = &transfer;
  Attach(transfer.ex);
  if (transfer.ex.done) {  // failed before it started
    error = ErrorFromCurl(transfer.ex.result);
    active_ = nullptr;
    return false;
  }
  return true;
}

Transfer::~Transfer() {
  GetConnection()->Finish(ex);
  Curl().slist_free_all(requestHeaders);
}

HINTERNET HandleTable::Add(std::unique_ptr<Handle> handle) {
  uintptr_t value = next_;
  next_ += 4;
  handle->value_ = reinterpret_cast<HINTERNET>(value);
  HINTERNET result = handle->value_;
  handles_.emplace(value, std::move(handle));
  return result;
}

Handle* HandleTable::Find(HINTERNET value) const {
  auto it = handles_.find(reinterpret_cast<uintptr_t>(value));
  return it == handles_.end() ? nullptr : it->second.get();
}

void HandleTable::Close(Handle* handle) {
  for (;;) {
    Handle* child = nullptr;
    for (auto it = handles_.rbegin(); it != handles_.rend(); ++it) {
      if (it->second->Parent() == handle) {
        child = it->second.get();
        break;
      }
    }
    if (!child) break;
    Close(child);
  }
  handles_.erase(reinterpret_cast<uintptr_t>(handle->Value()));
}

void HandleTable::CloseAll() {
  while (!handles_.empty()) {
    Handle* root = handles_.begin()->second.get();
    while (root->Parent()) root = root->Parent();
    Close(root);
  }
}

DWORD ErrorFromCurl(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
      return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      return ERROR_INTERNET_TIMEOUT;
    case CURLE_LOGIN_DENIED:
      return ERROR_INTERNET_LOGIN_FAILURE;
    // The server refused a command: its reply says why.
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_QUOTE_ERROR:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_PRET_FAILED:
      return ERROR_INTERNET_EXTENDED_ERROR;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_BAD_CONTENT_ENCODING:
      return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_PARTIAL_FILE:
      return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_TOO_MANY_REDIRECTS:
      return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_URL_MALFORMAT:
      return ERROR_INTERNET_INVALID_URL;
    case CURLE_OUT_OF_MEMORY:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

}  // namespace inet
