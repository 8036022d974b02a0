/*
 * Serves files over HTTP from one background thread. Serve waits on the listener and the stop pipe
 * and hands each accepted client to Answer. Answer reads the request head, finds the file and
 * sends a header, then either the whole body or, for names with the suffix, the first limit_ bytes
 * through Trickle. The single byte that the destructor writes to the stop pipe wakes every poll in
 * these three, which ends the thread before any descriptor is closed. sent_ and abandoned_ are
 * atomic because tests read them from their own thread.
 */
#include "tests/common/trickling_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tests {

namespace {

// The file a request "GET /name HTTP/1.x" asks for, its %XX codes decoded.
std::string RequestedName(const std::string& request) {
  // For "GET /a%20b.txt HTTP/1.1" the name runs from just after " /" to the next space, giving
  // "a%20b.txt", which decodes to "a b.txt"; with no such space the result is "".
  const size_t start = request.find(" /");
  const size_t end = start == std::string::npos ? start : request.find(' ', start + 2);
  if (end == std::string::npos) return "";
  const std::string coded = request.substr(start + 2, end - start - 2);
  std::string name;
  for (size_t i = 0; i < coded.size(); ++i) {
    // A '%' in either of the last two places of the name is kept as it is, since two hex digits
    // cannot follow it.
    if (coded[i] == '%' && i + 2 < coded.size()) {
      name += static_cast<char>(std::strtol(coded.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      name += coded[i];
    }
  }
  return name;
}

bool SendAll(int fd, const std::string& text) {
  for (size_t sent = 0; sent < text.size();) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return, not a SIGPIPE that would
    // end the test program; any return of zero or less gives false.
    ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TricklingServer::TricklingServer(std::string root, std::string trickledSuffix, std::chrono::milliseconds interval,
                                 size_t limit)
    : root_(std::move(root)), suffix_(std::move(trickledSuffix)), interval_(interval), limit_(limit) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The port is left zero, so bind picks a free one, and getsockname below reads back which one it
  // was.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0 ||
      ::pipe2(stop_, O_CLOEXEC) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

TricklingServer::~TricklingServer() {
  // The byte is never read, so from now on every poll on stop_[0] reports it and Answer, Trickle
  // and then Serve all return; only then are the descriptors closed.
  ssize_t ignored = ::write(stop_[1], "x", 1);
  (void)ignored;
  thread_.join();
  for (int fd : {listener_, stop_[0], stop_[1]}) ::close(fd);
}

void TricklingServer::Serve() {
  for (;;) {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Stopping is checked before accepting, so a pending client is not answered once the
    // destructor has run.
    if (fds[1].revents) return;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Answer(client);
    ::close(client);
  }
}

void TricklingServer::Answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd fds[2] = {{client, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    // Each wait for more of the request head lasts at most 10 seconds; a timeout, a stop or a
    // closed connection drops the client without an answer.
    if (::poll(fds, 2, 10000) <= 0 || fds[1].revents) return;
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<size_t>(n));
  }
  const std::string name = RequestedName(request);
  std::ifstream in(root_ + "/" + name, std::ios::binary);
  if (name.empty() || name.find("..") != std::string::npos || !in) {
    SendAll(client, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  const std::string body{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Content-Length always states the whole file, even when Trickle will send only its first limit_
  // bytes.
  if (!SendAll(client, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\nConnection: close\r\n\r\n"))
    return;
  // With an empty suffix every file matches and is trickled.
  if (name.size() >= suffix_.size() && name.compare(name.size() - suffix_.size(), suffix_.size(), suffix_) == 0)
    Trickle(client, body.substr(0, limit_));
  else
    SendAll(client, body);
}

void TricklingServer::Trickle(int client, const std::string& body) {
  for (char byte : body) {
    if (!SendAll(client, std::string(1, byte))) {
      abandoned_ = true;
      return;
    }
    ++sent_;
    // The server's pace, cut short when the client hangs up or the server stops.
    pollfd fds[2] = {{client, POLLIN | POLLRDHUP, 0}, {stop_[0], POLLIN, 0}};
    // A timeout means the interval has passed and the next byte goes; readiness means the client
    // sent something, hung up, or the server is stopping.
    if (::poll(fds, 2, static_cast<int>(interval_.count())) > 0) {
      if (fds[1].revents) return;
      char ignored;
      // Zero from recv means the client closed and a negative value means an error; both count as
      // abandoning. A byte the client sent is read and dropped, and trickling goes on.
      if (::recv(client, &ignored, 1, MSG_DONTWAIT) <= 0) {
        abandoned_ = true;
        return;
      }
    }
  }
}

}  // namespace tests
