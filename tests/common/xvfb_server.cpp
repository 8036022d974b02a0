/*
 * Starts Xvfb as a child in its own process group and learns its display number through a pipe
 * whose write end the child inherits. The constructor throws, after killing the group, when no
 * line comes. The destructor kills the group.
 */
#include "tests/common/xvfb_server.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "tests/common/local_servers.h"

namespace tests {

XvfbServer::XvfbServer(int width, int height) {
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  // The read end closes on exec, so Xvfb holds only the write end it is told of through
  // -displayfd.
  fcntl(out[0], F_SETFD, FD_CLOEXEC);
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string fd = std::to_string(out[1]);
  pid_ = ForkInOwnGroup();
  if (pid_ == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDERR_FILENO);
    std::vector<const char*> argv{"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                                  "-nolisten", "tcp", "-noreset", nullptr};
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    // Reached only when exec fails; _exit leaves the parent's copied state, such as stdio buffers,
    // alone.
    _exit(127);
  }
  // The parent closes its own copy of the write end, so the pipe reaches end of file when Xvfb
  // exits without writing.
  close(out[1]);
  std::string line = ReadFirstLine(out[0], std::chrono::seconds(30));
  close(out[0]);
  if (line.empty()) {
    KillGroup(pid_);
    throw std::runtime_error("Xvfb did not start");
  }
  display_ = ":" + line;
}

XvfbServer::~XvfbServer() { KillGroup(pid_); }

void XvfbServer::Use() const {
  ::setenv("DISPLAY", display_.c_str(), 1);
  ::setenv("TAMBERLY_HEADLESS", "0", 1);
}

}  // namespace tests
