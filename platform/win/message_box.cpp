#include "win/message_box.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "win/machine.h"
#include "win/paths.h"
#include "win/plain_window.h"
#include "win/script.h"
#include "win/system_info.h"

namespace win {

std::string ProgramTitle() {
  char module[MAX_PATH] = {};
  GetModuleFileName(nullptr, module, sizeof module);
  const std::string path = module;
  const size_t separator = LastSeparatorOf(path, "\\:");
  std::string name = separator == std::string::npos ? path : path.substr(separator + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void RecordMessageBox(const std::string& message, unsigned codePage, const char* answer) {
  // The whole line in one appending write: no seek first, and no other process's line
  // comes in between.
  const std::string line = rtl::ToUtf8(message, codePage) + '\t' + answer + '\n';
  const int fd = ::open((CurrentMachine().Root() + "/messages.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                        0666);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());  // kept as far as it can be
  ::close(fd);
}

void ShowPlainMessage(const std::string& message, const std::string& title) {
  // A scripted run answers nobody: the box closes once shown, as the forms' one-button boxes do.
  if (Headless() || !ShowPlainWindow(title, message, rtl::GetACP(), !ScriptPath().empty()))
    std::fprintf(stderr, "%s\n", rtl::ToUtf8(message, rtl::GetACP()).c_str());
  RecordMessageBox(message, rtl::GetACP(), "OK");
}

}  // namespace win
