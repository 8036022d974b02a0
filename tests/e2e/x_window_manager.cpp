#include "tests/e2e/x_window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/common/local_servers.h"
#include "tests/common/wait_for.h"

namespace tests {

namespace {

// The window the manager names on the root as its own, once it has made it; 0 before.
Window SupportingWindow(::Display* display) {
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data && count == 1)
    found = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return found;
}

}  // namespace

WindowManager::WindowManager() {
  ::Display* display = XOpenDisplay(nullptr);
  if (!display) throw std::runtime_error("no X server for the window manager");
  // A manager from an earlier test has gone, but its mark may stay on the root.
  XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
  XSync(display, False);
  pid_ = ForkInOwnGroup();
  if (pid_ == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  const bool managing = WaitFor([&] { return SupportingWindow(display) != 0; }, std::chrono::seconds(30));
  XCloseDisplay(display);
  if (!managing) {
    KillGroup(pid_);
    throw std::runtime_error("openbox did not start");
  }
}

WindowManager::~WindowManager() { KillGroup(pid_); }

}  // namespace tests
