/*
 * Starts and tears down loopback helpers for the network tests. ServerProcess forks through
 * ForkInOwnGroup and runs a Python script with its stdout on a pipe. It takes the port from the
 * script's first line through ReadFirstLine and ends the group with KillGroup on destruction.
 * TemporaryDirectory, SilentPort and PatternBytes stand apart, giving scratch files, sockets and
 * content.
 */
#include "tests/common/local_servers.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tests {

namespace fs = std::filesystem;

// Reads until a newline arrives, recomputing the time left on each pass so that partial reads
// share one deadline. A timeout, poll failure, end of file or read error gives "" even after part
// of a line has come; bytes after the newline are dropped.
std::string ReadFirstLine(int fd, std::chrono::seconds timeout) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (line.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    char buf[256];
    ssize_t n = 0;
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0 || (n = read(fd, buf, sizeof buf)) <= 0)
      return "";
    line.append(buf, static_cast<size_t>(n));
  }
  return line.substr(0, line.find('\n'));
}

pid_t ForkInOwnGroup() {
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Child and parent both set the group, so it exists whichever of them runs first.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, no death signal would ever come, so the child
    // exits at once.
    if (getppid() != parent) _exit(1);
  } else {
    setpgid(pid, pid);
  }
  return pid;
}

void KillGroup(pid_t child) {
  // The negative pid reaches the whole group, grandchildren included; waitpid then reaps the
  // child.
  kill(-child, SIGKILL);
  waitpid(child, nullptr, 0);
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern = (fs::temp_directory_path() / "tamberly-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TemporaryDirectory::Write(const std::string& relativePath,
                                      const std::string& content) const {
  fs::path p = fs::path(path_) / relativePath;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
  return p.string();
}

ServerProcess::ServerProcess(const std::string& scriptName, const std::vector<std::string>& args) {
  std::string script = (fs::path(TESTS_SOURCE_DIR) / "common" / scriptName).string();
  int out[2];
  // The close-on-exec flag keeps both pipe ends out of the script except the dup2'd stdout, so the
  // parent's read end sees end of file once the script exits.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ForkInOwnGroup();
  if (pid_ == 0) {
    dup2(out[1], STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), script.data()};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  std::string line = ReadFirstLine(out[0], std::chrono::seconds(30));
  close(out[0]);
  // Any other line, including "" after a timeout, kills the group; "READY 41823" gives port 41823.
  if (line.compare(0, 6, "READY ") != 0) {
    KillGroup(pid_);
    throw std::runtime_error(scriptName + " did not start");
  }
  port_ = std::atoi(line.c_str() + 6);
}

ServerProcess::~ServerProcess() { KillGroup(pid_); }

std::unique_ptr<ServerProcess> StartHttpServer(const std::string& root) {
  return std::make_unique<ServerProcess>("http_server.py", std::vector<std::string>{root});
}

std::unique_ptr<ServerProcess> StartFtpServer(const std::string& anonHome,
                                              const std::string& userHome) {
  return std::make_unique<ServerProcess>(
      "ftp_server.py",
      std::vector<std::string>{anonHome, kServerUser, kServerPassword, userHome});
}

SilentPort::SilentPort() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // Binding port 0 lets the kernel choose a port; getsockname reads the chosen port back.
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 8) != 0 ||
      getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(a.sin_port);
}

SilentPort::~SilentPort() { close(fd_); }

int ClosedPort() { return SilentPort().Port(); }

std::string PatternBytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

}  // namespace tests
