// The objects behind WININET's handles. A connection owns one libcurl easy handle
// in a multi handle of its own, so its server connection is kept across requests;
// transfers run on it one at a time, driven by the thread that waits for them; their
// data goes straight into a waiting reader's buffer, or is buffered (and the
// transfer paused when the buffer is full) until the caller reads it.
#pragma once
#include <curl/curl.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inet/wininet.h"

namespace inet {

enum class HandleKind { Session, FtpConnection, HttpConnection, FtpFile, HttpRequest };

class Handle {
public:
  Handle(HandleKind kind, Handle* parent) : kind_(kind), parent_(parent) {}
  virtual ~Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HandleKind Kind() const { return kind_; }
  Handle* Parent() const { return parent_; }
  HINTERNET Value() const { return value_; }

private:
  friend class HandleTable;
  HandleKind kind_;
  Handle* parent_;
  HINTERNET value_ = nullptr;
};

class Session : public Handle {
public:
  Session(std::string agent, std::string proxy, std::string bypass)
      : Handle(HandleKind::Session, nullptr), agent(std::move(agent)),
        proxy(std::move(proxy)), bypass(std::move(bypass)) {}
  std::string agent;
  std::string proxy;   // in WININET's form; empty for a direct connection
  std::string bypass;  // in WININET's form
};

// One transfer's state, filled by libcurl's callbacks.
struct Exchange {
  CURL* easy = nullptr;    // the handle it runs on
  std::vector<char> data;  // received bytes; those before readPos were handed out
  size_t readPos = 0;
  size_t want = 0;         // bytes the reader waits for; the buffer may grow to that
  // The reader's buffer while it waits: data goes straight there, only what does not
  // fit into data.
  char* target = nullptr;
  size_t targetSize = 0, targetFilled = 0;
  bool paused = false;
  bool ready = false;      // FTP: the server started sending; HTTP: the final headers are in
  bool done = false;
  CURLcode result = CURLE_OK;
  bool http = false;
  long status = 0;
  std::string statusLine;
  std::vector<std::string> headers;  // of the latest response, without line ends
  bool hasLocation = false;
  std::string workingDirectory;      // from the server's last 257 reply
  long receiveTimeoutMs = 0;         // the machine's, when the exchange started
  long rateFloor = 0, rateWindowMs = 0;  // likewise
  std::chrono::steady_clock::time_point lastActivity;
  // The rate of the data: the time waited for it in the current window (counted once
  // it flows, while a reader waits) and the bytes received in that window.
  std::chrono::steady_clock::time_point lastWait;
  std::chrono::steady_clock::duration windowWaited{};
  uint64_t windowBytes = 0;
  size_t Buffered() const { return data.size() - readPos; }
};

class Transfer;

class Connection : public Handle {
public:
  Connection(Session* session, bool ftp, std::string host, long port,
             std::optional<std::string> user, std::optional<std::string> password);
  ~Connection() override;

  Session* GetSession() const { return static_cast<Session*>(Parent()); }
  bool Ftp() const { return Kind() == HandleKind::FtpConnection; }

  // Runs a complete exchange: an FTP login or directory change. False with the
  // error number when it fails.
  bool Run(Exchange& ex, const std::string& url, const std::vector<std::string>& postQuote,
           DWORD& error);
  // Starts a transfer; its data is read through Pump.
  bool Start(Transfer& transfer, const std::string& url, DWORD& error);
  // Drives the active exchange until the condition holds or it ends (or times out).
  template <class Condition>
  void Pump(Exchange& ex, Condition condition) {
    ex.lastActivity = ex.lastWait = std::chrono::steady_clock::now();
    for (;;) {
      if (ex.done || condition()) return;
      PollOnce(ex, false);
      if (ex.done || condition()) return;
      PollOnce(ex, true);
    }
  }
  // Ends the active transfer, aborting it when it is still running.
  void Finish(Exchange& ex);
  Transfer* Active() const { return active_; }

  std::string UrlBase() const;  // "ftp://host:port" or "http://host:port"
  std::string directory;        // FTP: the current directory, absolute when known

  std::string host;
  long port;
  std::optional<std::string> user, password;

private:
  void Configure(Exchange& ex, const std::string& url);
  void Attach(Exchange& ex);
  void Detach();
  // Resumes a paused transfer that has room again, then lets libcurl work, or,
  // with wait, waits for the sockets (ending the exchange when it has timed out or
  // its data comes slower than the floor).
  void PollOnce(Exchange& ex, bool wait);
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  char curlError_[CURL_ERROR_SIZE] = {};  // libcurl's account of the last failure
  Exchange* attached_ = nullptr;
  Transfer* active_ = nullptr;
  friend class Transfer;
};

// An FTP file being read or an HTTP request.
class Transfer : public Handle {
public:
  Transfer(Connection* connection, HandleKind kind) : Handle(kind, connection) {}
  ~Transfer() override;
  Connection* GetConnection() const { return static_cast<Connection*>(Parent()); }

  Exchange ex;
  bool sent = false;
  int reads = 0;
  int failingRead = 0;  // the fault switch's, when the transfer started
  DWORD flags = 0;
  // HTTP request parts.
  std::string verb, object;
  std::vector<std::string> headerLines;
  curl_slist* requestHeaders = nullptr;  // built from headerLines when sent
  std::string body;
};

// The live handles by value. Values are never reused, so a stale handle is refused.
class HandleTable {
public:
  HINTERNET Add(std::unique_ptr<Handle> handle);
  Handle* Find(HINTERNET value) const;
  // Closes the handle and, first, every handle under it (the latest first).
  void Close(Handle* handle);
  void CloseAll();

private:
  std::map<uintptr_t, std::unique_ptr<Handle>> handles_;
  uintptr_t next_ = 0xCC0004;
};

// Maps libcurl's outcome of a transfer onto WININET's error numbers.
DWORD ErrorFromCurl(CURLcode code);

// The process-wide state of the layer.
struct State {
  HandleTable handles;
  std::string lastResponse;    // the server's last response text
  std::string responseCode;      // of the FTP reply being received
  bool responseComplete = true;  // that reply has ended
};
State& CurrentState();

}  // namespace inet
