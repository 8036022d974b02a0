#include "win/message_box.h"

#include <cstdio>
#include <fstream>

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

void RecordMessageBox(const std::string& message, const char* answer) {
  std::ofstream(CurrentMachine().Root() + "/messages.log", std::ios::app)
      << rtl::ToUtf8(message, rtl::GetACP()) << '\t' << answer << '\n';
}

void ShowPlainMessage(const std::string& message) {
  // A scripted run answers nobody: the box closes once shown, as the forms' one-button boxes do.
  if (Headless() || !ShowPlainWindow(ProgramTitle(), message, rtl::GetACP(), !ScriptPath().empty()))
    std::fprintf(stderr, "%s\n", rtl::ToUtf8(message, rtl::GetACP()).c_str());
  RecordMessageBox(message, "OK");
}

}  // namespace win
