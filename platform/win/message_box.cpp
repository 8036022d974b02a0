#include "win/message_box.h"

#include <cstdio>
#include <fstream>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "win/machine.h"

namespace win {

void RecordMessageBox(const std::string& message, const char* answer) {
  std::ofstream(CurrentMachine().Root() + "/messages.log", std::ios::app)
      << rtl::ToUtf8(message, rtl::GetACP()) << '\t' << answer << '\n';
}

void ShowPlainMessage(const std::string& message) {
  std::fprintf(stderr, "%s\n", rtl::ToUtf8(message, rtl::GetACP()).c_str());
  RecordMessageBox(message, "OK");
}

}  // namespace win
