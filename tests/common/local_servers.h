// Real servers for tests, on 127.0.0.1 and a free port: the Python scripts beside
// this file, run by /usr/bin/python3 in a process group of their own that dies with
// the test program and is killed when the server object goes.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tests {

// The first line a child writes to the pipe fd, without its newline; "" when none
// comes before the deadline.
std::string ReadFirstLine(int fd, std::chrono::seconds timeout);

// Forks a child in a process group of its own that dies with the test program, so
// that no child keeps ctest waiting: fork's result, 0 in the child; std::runtime_error
// when fork fails.
pid_t ForkInOwnGroup();
// Kills the child's process group and reaps the child.
void KillGroup(pid_t child);

// A directory under the host's temporary directory, removed with its contents.
class TemporaryDirectory {
public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& Path() const { return path_; }
  // Writes a file (creating its directories) and returns its host path.
  std::string Write(const std::string& relativePath, const std::string& content) const;

private:
  std::string path_;
};

class ServerProcess {
public:
  // Starts the script with the arguments and waits, with a deadline, for its
  // "READY <port>" line; std::runtime_error when it does not come.
  ServerProcess(const std::string& scriptName, const std::vector<std::string>& args);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  int Port() const { return port_; }

private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// The user both servers know (HTTP: under /private/ only).
inline constexpr const char* kServerUser = "tester";
inline constexpr const char* kServerPassword = "s3cret";

// http_server.py serving root.
std::unique_ptr<ServerProcess> StartHttpServer(const std::string& root);
// ftp_server.py: anonymous users in anonHome, kServerUser in userHome.
std::unique_ptr<ServerProcess> StartFtpServer(const std::string& anonHome,
                                              const std::string& userHome);

// A loopback port that accepts connections and never answers.
class SilentPort {
public:
  SilentPort();
  ~SilentPort();
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;
  int Port() const { return port_; }

private:
  int fd_ = -1;
  int port_ = 0;
};

// A loopback port nobody listens on (one just released).
int ClosedPort();

// A file of the given size whose bytes follow a pattern that no shift repeats.
std::string PatternBytes(size_t size, unsigned seed = 1);

}  // namespace tests
