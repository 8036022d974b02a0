// A slow HTTP server on 127.0.0.1 and a free port, in a thread of the test: it answers
// GET requests with the files under its root, one connection at a time, each response
// closing its connection. A file whose name ends in the trickled suffix goes one byte
// an interval, and only its first limit bytes (so that a test that waits for a whole
// file is bounded); the others go whole at once. It counts what it sent of trickled
// files, and whether a client went away before the end of what it had to send.
#pragma once
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace tests {

class TricklingServer {
public:
  TricklingServer(std::string root, std::string trickledSuffix, std::chrono::milliseconds interval, size_t limit);
  ~TricklingServer();
  TricklingServer(const TricklingServer&) = delete;
  TricklingServer& operator=(const TricklingServer&) = delete;

  int Port() const { return port_; }
  size_t SentBytes() const { return sent_; }     // of trickled files, so far
  bool Abandoned() const { return abandoned_; }  // a client left before the end

private:
  void Serve();
  void Answer(int client);
  // Sends the body a byte an interval, until the client goes or the server stops.
  void Trickle(int client, const std::string& body);

  std::string root_, suffix_;
  std::chrono::milliseconds interval_;
  size_t limit_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<size_t> sent_{0};
  std::atomic<bool> abandoned_{false};
  std::thread thread_;
};

}  // namespace tests
