#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/common/temp_machine.h"
#include "win/processes.h"

namespace {

using tests::HostText;
using tests::TempMachine;

// A batch file's interpreter is a new process of the program that starts it; it holds
// none of that program's descriptors, low or high, that were open without
// close-on-exec (its running-file claim among them).
TEST(Processes, ABatchInterpreterHoldsNoDescriptorOfItsStarter) {
  TempMachine machine;
  const std::string leak = machine.Root() + "/inherited.txt";
  std::ofstream(leak) << "open in the starter";
  int low = ::open(leak.c_str(), O_RDONLY);
  ASSERT_GE(low, 0);
  int high = ::dup2(low, 900);
  ASSERT_EQ(high, 900);
  // The interpreter's own child lists the interpreter's descriptors.
  std::ofstream(machine.Root() + "/drive_c/list.exe")
      << "#!/bin/sh\nls -l /proc/$PPID/fd > \"$(dirname \"$0\")/fds.txt\"\n";
  std::ofstream(machine.Root() + "/drive_c/look.bat") << "C:\\list.exe\r\n";
  win::DWORD code = 1;
  const bool ran = win::RunToExit("C:\\look.bat", code);
  ::close(low);
  ::close(high);
  ASSERT_TRUE(ran);
  EXPECT_EQ(code, 0u);
  const std::string fds = HostText(machine.Root() + "/drive_c/fds.txt");
  EXPECT_NE(fds.find(" 2 -> "), std::string::npos) << fds;
  EXPECT_EQ(fds.find("inherited.txt"), std::string::npos) << fds;
}

}  // namespace
