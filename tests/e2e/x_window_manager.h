// Debian's openbox on the test's X server, as a person's desktop has a window
// manager: frames with their boxes, minimising and restoring, placing, and the close
// box's WM_DELETE_WINDOW. It runs in a process group of its own that dies with the
// test program and is killed when the object goes.
#pragma once
#include <sys/types.h>

namespace tests {

class WindowManager {
public:
  // Starts openbox on DISPLAY and waits, with a deadline, until it manages the screen
  // (its _NET_SUPPORTING_WM_CHECK window on the root); std::runtime_error otherwise.
  WindowManager();
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

private:
  pid_t pid_ = -1;
};

}  // namespace tests
