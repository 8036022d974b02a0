// A virtual X server for the tests that show real windows: Xvfb on a display
// number it picks itself (-displayfd), in a process group of its own that dies
// with the test program and is killed when the object goes.
#pragma once
#include <sys/types.h>

#include <string>

namespace tests {

class XvfbServer {
public:
  // Starts Xvfb with a 24-bit screen and waits, with a deadline, for its display
  // number; std::runtime_error when it does not come.
  XvfbServer(int width = 800, int height = 600);
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  // ":N", for DISPLAY.
  const std::string& Display() const { return display_; }
  // Points DISPLAY at the server and turns headless mode off for this process
  // and its children.
  void Use() const;

private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace tests
