#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/temp_machine.h"
#include "tools/machine/machine_commands.h"
#include "win/files.h"
#include "win/registry.h"

namespace {

using tests::HostText;

using tests::TempMachine;

void WriteHost(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs `machine boot` in the machine and kills it once it has reported `lines` operations;
// 0 lines: lets it finish. A one-page pipe, read unbuffered, keeps the boot at most a page
// of lines ahead of the kill. The exit status, or -1 when killed.
int BootKilledAfter(const std::string& root, int lines) {
  std::string command = "TAMBERLY_MACHINE='" + root + "' sh -c 'echo $$; exec " MACHINE_PROGRAM " boot' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ::fcntl(fileno(pipe), F_SETPIPE_SZ, 4096);
  ::setvbuf(pipe, nullptr, _IONBF, 0);
  char line[4096];
  if (!fgets(line, sizeof line, pipe)) return -2;
  pid_t pid = std::stoi(line);
  for (int seen = 0; (lines == 0 || seen < lines) && fgets(line, sizeof line, pipe); ++seen) {
  }
  if (lines > 0) ::kill(pid, SIGKILL);
  while (fgets(line, sizeof line, pipe)) {
  }
  int status = ::pclose(pipe);
  // The shell popen runs reports a killed child as 128 + the signal.
  return WIFEXITED(status) && WEXITSTATUS(status) != 128 + SIGKILL ? WEXITSTATUS(status) : -1;
}

class InterruptedBoot : public testing::TestWithParam<std::string> {};

// Replaces 400 installed files at boot (WININIT.INI on Windows 95, the pending operations
// on NT), after deleting one file that another then replaces; the boot is killed three
// times and run again each time.
TEST_P(InterruptedBoot, RunAgainFinishesTheRestAndLosesNothing) {
  TempMachine machine(GetParam());
  const bool nt = GetParam() == "nt4";
  const int files = 400;
  ASSERT_TRUE(win::CreateDirectories("C:\\App"));
  std::string wininit = "[rename]\r\n";
  auto replace = [&](const std::string& source, const std::string& target) {
    if (nt)
      ASSERT_TRUE(win::MoveFileEx(source.c_str(), target.empty() ? nullptr : target.c_str(),
                                  win::MOVEFILE_DELAY_UNTIL_REBOOT | win::MOVEFILE_REPLACE_EXISTING));
    else
      wininit += (target.empty() ? "NUL" : target) + "=" + source + "\r\n";
  };
  WriteHost(machine.Host("C:\\App\\Readme.txt"), "old readme");
  WriteHost(machine.Host("C:\\App\\Readme.new"), "new readme");
  replace("C:\\App\\Readme.txt", "");
  replace("C:\\App\\Readme.new", "C:\\App\\Readme.txt");
  for (int i = 0; i < files; ++i) {
    std::string name = "C:\\App\\F" + std::to_string(i);
    WriteHost(machine.Host(name + ".DLL"), "old " + std::to_string(i));
    WriteHost(machine.Host(name + ".NEW"), "new " + std::to_string(i));
    replace(name + ".NEW", name + ".DLL");
  }
  if (!nt) WriteHost(machine.Host("C:\\WINDOWS\\WININIT.INI"), wininit);
  const std::string app = machine.Host("C:\\App");
  win::CloseMachine();  // the boots are other processes

  for (int lines : {1, 60, 60}) EXPECT_EQ(-1, BootKilledAfter(machine.Root(), lines));
  BootKilledAfter(machine.Root(), 0);  // may report the one operation a kill cut short
  EXPECT_EQ(0, BootKilledAfter(machine.Root(), 0));  // nothing left to do

  for (int i = 0; i < files; ++i) {
    std::string name = app + "/F" + std::to_string(i);
    ASSERT_EQ("new " + std::to_string(i), HostText(name + ".DLL")) << name;
    ASSERT_FALSE(std::filesystem::exists(name + ".NEW")) << name;
  }
  EXPECT_EQ("new readme", HostText(app + "/Readme.txt"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, InterruptedBoot, testing::Values("win98", "nt4"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(MachineBoot, AMoveWithoutItsSourceKeepsTheTargetAndFails) {
  TempMachine machine;
  WriteHost(machine.Host("C:\\Keep.txt"), "installed");
  WriteHost(machine.Host("C:\\Other.new"), "other");
  WriteHost(machine.Host("C:\\WINDOWS\\WININIT.INI"),
            "[rename]\r\nC:\\Keep.txt=C:\\Missing.new\r\nC:\\Other.txt=C:\\Other.new\r\n");
  std::ostringstream out, err;
  EXPECT_EQ(1, machine_tool::RunMachineCommand({"boot"}, out, err));
  EXPECT_EQ("WININIT.INI: move C:\\Missing.new to C:\\Keep.txt: The system cannot find the file specified.\n"
            "WININIT.INI: move C:\\Other.new to C:\\Other.txt\n",
            out.str());
  EXPECT_EQ("machine: boot: some file operations failed (see above)\n", err.str());
  EXPECT_EQ("installed", HostText(machine.Host("C:\\Keep.txt")));
  EXPECT_EQ("other", HostText(machine.Host("C:\\Other.txt")));
}

// A deletion whose file or folder is already gone has nothing left to do: the boot
// ends well, on both kinds of profile.
TEST(MachineBoot, ADeletionOfWhatIsAlreadyGoneSucceeds) {
  for (const std::string profile : {"win98", "nt4"}) {
    SCOPED_TRACE(profile);
    TempMachine machine(profile);
    WriteHost(machine.Host("C:\\Old.txt"), "old");
    std::string wininit = "[rename]\r\n";
    for (const std::string path : {"C:\\Gone.txt", "C:\\NoFolder\\Gone.txt", "C:\\Old.txt"}) {
      if (profile == "nt4")
        ASSERT_TRUE(win::MoveFileEx(path.c_str(), nullptr, win::MOVEFILE_DELAY_UNTIL_REBOOT)) << path;
      else
        wininit += "NUL=" + path + "\r\n";
    }
    if (profile != "nt4") WriteHost(machine.Host("C:\\WINDOWS\\WININIT.INI"), wininit);
    std::ostringstream out, err;
    EXPECT_EQ(0, machine_tool::RunMachineCommand({"boot"}, out, err)) << out.str();
    EXPECT_EQ("", err.str());
    EXPECT_FALSE(std::filesystem::exists(machine.Host("C:\\Old.txt")));
  }
}

// A RunOnce program that fails or is killed is named, and the boot fails; one that
// ends well is not mentioned beyond its start.
TEST(MachineBoot, ARunOnceProgramThatFailsOrIsKilledIsReportedByName) {
  TempMachine machine;
  const std::pair<const char*, const char*> programs[] = {
      {"Fails", "#!/bin/sh\nexit 3\n"}, {"Killed", "#!/bin/sh\nkill -9 $$\n"}, {"Fine", "#!/bin/sh\nexit 0\n"}};
  win::HKEY key = nullptr;
  ASSERT_EQ(win::ERROR_SUCCESS,
            win::RegCreateKeyEx(win::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", 0,
                                nullptr, 0, win::KEY_ALL_ACCESS, nullptr, &key, nullptr));
  for (const auto& [name, script] : programs) {
    const std::string path = std::string("C:\\") + name + ".exe";
    WriteHost(machine.Host(path), script);
    win::RegSetValueEx(key, name, 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>(path.c_str()),
                       static_cast<win::DWORD>(path.size() + 1));
  }
  win::RegCloseKey(key);
  std::ostringstream out, err;
  EXPECT_EQ(1, machine_tool::RunMachineCommand({"boot"}, out, err));
  EXPECT_EQ("RunOnce Fails: C:\\Fails.exe\nRunOnce Fails: ended with exit status 3\n"
            "RunOnce Killed: C:\\Killed.exe\nRunOnce Killed: ended with exit status 137\n"
            "RunOnce Fine: C:\\Fine.exe\n",
            out.str());
  EXPECT_EQ("machine: boot: some RunOnce programs failed (see above)\n", err.str());
}

}  // namespace
