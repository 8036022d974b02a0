/*
 * Checks the machine tool's commands in two ways. Command calls RunMachineCommand in this process
 * and keeps its status, output and errors apart. RunProgram starts the built program through the
 * shell, so it also tests how the program finds its machine through TAMBERLY_MACHINE, and it
 * merges both streams into out. In-process tests create a TempMachine first, and the win calls and
 * commands that follow act on it, so a C: path lands under its root's drive_c folder. The programs
 * run are shell scripts with an .exe name, which report what they received by writing files.
 */
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/temp_machine.h"
#include "tools/machine/machine_commands.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/shell_link.h"

namespace {

using tests::HostText;

using machine_tool::RunMachineCommand;
using tests::TempMachine;

// One command's outcome; RunProgram leaves err empty because its shell joins both streams into
// out.
struct Result {
  int status;
  std::string out, err;
};

// Runs a command in this process, with output and errors kept apart so a test can check the usage
// text in err alone.
Result Command(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int status = RunMachineCommand(args, out, err);
  return {status, out.str(), err.str()};
}

// Runs the real program through the shell, in the machine at machineRoot (none
// when empty): its status and what it printed.
Result RunProgram(const std::string& machineRoot, const std::string& arguments) {
  // env -u removes an inherited TAMBERLY_MACHINE so the program sees none; otherwise the root is
  // single-quoted so a space in it, as in "made by init", stays one word.
  std::string environment = machineRoot.empty() ? "env -u TAMBERLY_MACHINE " : "TAMBERLY_MACHINE='" + machineRoot + "' ";
  // 2>&1 folds error messages into the output, which is why tests compare out against "machine:
  // ..." failures.
  std::string command = environment + MACHINE_PROGRAM + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  return {WEXITSTATUS(status), output, ""};
}

TEST(MachineCommand, InitThenPathPrintsTheHostDirectory) {
  TempMachine scratch;  // its root is a temporary directory removed afterwards
  std::string dir = scratch.Root() + "/made by init";
  // Init runs with no machine in the environment, naming a subdirectory with a space in its name.
  Result init = RunProgram("", "init --profile nt4 '" + dir + "'");
  ASSERT_EQ(init.status, 0) << init.out;
  // Init ends by telling how later commands reach the machine; a run that already has
  // TAMBERLY_MACHINE set leaves this line out, as the init run inside the machine below shows.
  const std::string reach = "other commands use it with TAMBERLY_MACHINE=" + dir + "\n";
  EXPECT_EQ(init.out, "machine " + dir + " (profile nt4)\n" + reach);
  // An nt4 profile lays out its Windows folder as WINNT\system32 under drive_c.
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/drive_c/WINNT/system32"));
  for (const char* toolkitFile : {"Q32W70.TXT", "TamberlyLoadProgram.exe", "uninstall.exe", "Morrow.exe"})
    EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/drive_c/Tamberly/" + toolkitFile)) << toolkitFile;

  // The lower-case 'c:\program files' comes back with the casing "Program Files", and the folder
  // exists afterwards.
  Result path = RunProgram(dir, "path 'c:\\program files'");
  EXPECT_EQ(path.status, 0);
  EXPECT_EQ(path.out, dir + "/drive_c/Program Files\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/drive_c/Program Files"));
  // A second init keeps the machine's profile, and refuses to change it.
  EXPECT_EQ(RunProgram("", "init '" + dir + "'").out, "machine " + dir + " (profile nt4)\n" + reach);
  EXPECT_EQ(RunProgram(dir, "init --profile nt4").out, "machine " + dir + " (profile nt4)\n");
  // Asking for win98 on an nt4 machine fails with status 1 instead of rebuilding it.
  Result change = RunProgram(dir, "init --profile win98");
  EXPECT_EQ(change.status, 1);
  EXPECT_EQ(change.out, "machine: a machine with profile nt4 exists at " + dir + "; init cannot make it win98\n");

  // Q: has no mapping in this machine, so the path is refused with the Windows path-not-found
  // message.
  Result unmapped = RunProgram(dir, "path 'Q:\\x'");
  EXPECT_EQ(unmapped.status, 1);
  EXPECT_EQ(unmapped.out, "machine: Q:\\x: The system cannot find the path specified.\n");
}

TEST(MachineCommand, InsertChangesTheMediumOfTheFloppyDriveForLaterPrograms) {
  TempMachine scratch;
  std::string dir = scratch.Root() + "/m";
  ASSERT_EQ(RunProgram("", "init '" + dir + "'").status, 0);
  // Each medium is a numbered folder; what a program writes goes onto the medium in the drive.
  Result insert = RunProgram(dir, "insert A: 2");
  EXPECT_EQ(insert.status, 0) << insert.out;
  EXPECT_EQ(insert.out, "medium 2 in A:\n");
  EXPECT_EQ(RunProgram(dir, "path 'a:\\setup.1'").out, dir + "/drive_a/2/setup.1\n");
  EXPECT_EQ(RunProgram(dir, "insert a: 1").status, 0);
  EXPECT_EQ(RunProgram(dir, "path 'A:\\'").out, dir + "/drive_a/1\n");
  // Refused in turn: an insert into C:, medium 0, a medium that is not a number, and no medium at
  // all.
  for (const char* bad : {"insert C: 2", "insert A: 0", "insert A: x", "insert A:"})
    EXPECT_NE(RunProgram(dir, bad).status, 0) << bad;
  EXPECT_EQ(RunProgram(dir, "path 'A:\\'").out, dir + "/drive_a/1\n") << "a refused insert changes nothing";
}

TEST(MachineCommand, RunPassesTheWindowsCommandLine) {
  TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\Tools"));
  // The script writes, one per line, the Windows command line, its first two arguments and three
  // environment values into out.txt beside itself, then exits 3 so the passed-through status can
  // be checked.
  std::ofstream(machine.Root() + "/drive_c/Tools/report.exe")
      << "#!/bin/sh\n"
         "printf '%s\\n' \"$TAMBERLY_COMMAND_LINE\" \"$1\" \"$2\" \"$TAMBERLY_MACHINE\" \"$TAMBERLY_SCRIPT\" "
         "\"$TAMBERLY_SCREENSHOTS\" > \"$(dirname \"$0\")/out.txt\"\n"
         "exit 3\n";
  // The script and the pictures named relative to where machine was started.
  ::setenv("TAMBERLY_SCRIPT", "answers.txt", 1);
  ::setenv("TAMBERLY_SCREENSHOTS", "shots", 1);
  // The program is named without extension and in other case; run still finds report.exe, keeps
  // the name as typed in the command line and quotes the argument with a space.
  Result run = Command({"run", "C:\\TOOLS\\report", "two words", "x"});
  ::unsetenv("TAMBERLY_SCRIPT");
  ::unsetenv("TAMBERLY_SCREENSHOTS");
  EXPECT_EQ(run.status, 3) << run.err;
  const std::string here = std::filesystem::current_path().string();
  // TAMBERLY_MACHINE holds the host root, and both relative names come out as absolute host paths
  // under this process's current directory.
  EXPECT_EQ(HostText(machine.Root() + "/drive_c/Tools/out.txt"), "C:\\TOOLS\\report \"two words\" x\ntwo words\nx\n" +
                                                                     machine.Root() + "\n" + here + "/answers.txt\n" +
                                                                     here + "/shots\n");

  Result missing = Command({"run", "C:\\Tools\\none.exe"});
  // 127 for a program that cannot be found, the status a shell also gives for that.
  EXPECT_EQ(missing.status, 127);
  EXPECT_EQ(missing.err, "machine: cannot run C:\\Tools\\none.exe: The system cannot find the file specified.\n");
}

// A program or batch file starts in its own folder, as the shell starts it, so that
// a relative name it is given or uses lies beside it, not in the host folder machine
// was started in; started in a folder of a machine's drive other than Z:, machine
// hands that folder on.
TEST(MachineCommand, RunStartsInTheProgramsFolderUnlessStartedOnAMachineDrive) {
  TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\Tools"));
  ASSERT_TRUE(win::CreateDirectories("C:\\Work"));
  const std::string tools = machine.Root() + "/drive_c/Tools", work = machine.Root() + "/drive_c/Work";
  // where.exe writes the current directory it sees into the file named by its first argument, a
  // relative name.
  std::ofstream(tools + "/where.exe") << "#!/bin/sh\nprintf '%s\\n' \"$TAMBERLY_CURRENT_DIRECTORY\" > \"$1\"\n";
  const std::filesystem::path host = std::filesystem::current_path();
  EXPECT_EQ(Command({"run", "C:\\Tools\\where.exe", "where.txt"}).status, 0);
  // remove both checks and cleans up: it returns true only if the file strayed into the host
  // folder.
  const bool strayed = std::filesystem::remove(host / "where.txt");
  EXPECT_FALSE(strayed) << "written into the host folder";
  EXPECT_EQ(HostText(tools + "/where.txt"), "C:\\Tools\n");

  // DEL with a bare name removes made.txt only if the batch runs with C:\Tools as its current
  // folder.
  std::ofstream(tools + "/made.txt") << "made";
  std::ofstream(tools + "/job.bat") << "DEL made.txt\r\n";
  EXPECT_EQ(Command({"run", "C:\\Tools\\job.bat"}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(tools + "/made.txt"));

  // The process now stands in the machine's C:\Work folder, so run should hand that on as the
  // program's folder.
  std::filesystem::current_path(work);
  const Result kept = Command({"run", "C:\\Tools\\where.exe", "here.txt"});
  // Restored before any check, so a failing expectation cannot leave the process inside the
  // machine.
  std::filesystem::current_path(host);
  EXPECT_EQ(kept.status, 0) << kept.err;
  EXPECT_EQ(HostText(work + "/here.txt"), "C:\\Work\n");
}

// Saves a shell link at linkPath to target, as the install's shortcuts are saved.
void SaveLink(const std::string& linkPath, const char* target, const char* arguments, const char* directory) {
  // The link is made through CoCreateInstance and saved through its IPersistFile, as a program in
  // the machine would save it.
  win::IShellLinkA* link = nullptr;
  ASSERT_EQ(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER, win::IID_IShellLinkA,
                                  reinterpret_cast<void**>(&link)),
            win::S_OK);
  link->SetPath(target);
  link->SetArguments(arguments);
  link->SetWorkingDirectory(directory);
  win::IPersistFile* file = nullptr;
  ASSERT_EQ(link->QueryInterface(win::IID_IPersistFile, reinterpret_cast<void**>(&file)), win::S_OK);
  // Save takes a wide string; widening each char this way suits only the ASCII paths these tests
  // pass.
  std::u16string name(linkPath.begin(), linkPath.end());
  EXPECT_EQ(file->Save(name.c_str(), win::TRUE), win::S_OK);
  file->Release();
  link->Release();
}

// A shortcut opens as the shell opens it: a .LNK starts its target with the link's
// arguments in its working directory; what it cannot start, and a .URL, are named.
TEST(MachineCommand, RunOfAShortcutStartsItsTargetOrSaysWhatItPointsTo) {
  TempMachine machine;
  for (const char* dir : {"C:\\Tools", "C:\\Work", "C:\\Links"}) ASSERT_TRUE(win::CreateDirectories(dir));
  // This report.exe writes out.txt at the machine's host root through TAMBERLY_MACHINE, so its
  // output does not depend on the folder it starts in.
  std::ofstream(machine.Root() + "/drive_c/Tools/report.exe")
      << "#!/bin/sh\nprintf '%s\\n' \"$TAMBERLY_COMMAND_LINE\" \"$TAMBERLY_CURRENT_DIRECTORY\" > "
         "\"$TAMBERLY_MACHINE/out.txt\"\nexit 3\n";
  std::ofstream(machine.Root() + "/drive_c/Tools/notes.txt") << "no program";
  // A link with its own arguments and a working directory other than the target's folder.
  SaveLink("C:\\Links\\Report.LNK", "C:\\Tools\\report.exe", "--from-link", "C:\\Work");
  SaveLink("C:\\Links\\Notes.LNK", "C:\\Tools\\notes.txt", "", "C:\\Tools");
  // An internet shortcut is INI text; the error below shows run reading its URL key.
  std::ofstream(machine.Root() + "/drive_c/Links/Site.url") << "[InternetShortcut]\r\nURL=http://zephyr.example/\r\n";
  // A .lnk whose bytes are no shell link at all.
  std::ofstream(machine.Root() + "/drive_c/Links/Broken.lnk") << "no shell link";

  // A lower-case path to an upper-case .LNK: the link's arguments come before those given to run,
  // and the program starts in C:\Work rather than C:\Tools.
  Result run = Command({"run", "c:\\links\\report.lnk", "more words"});
  EXPECT_EQ(run.status, 3) << run.err;
  EXPECT_EQ(HostText(machine.Root() + "/out.txt"), "C:\\Tools\\report.exe --from-link \"more words\"\nC:\\Work\n");
  // A link to a non-program gives 127 and names its target, a URL gives 1 since it is read but
  // cannot be opened, and an unreadable or missing link gives 127.
  const std::pair<const char*, Result> refused[] = {
      {"C:\\Links\\Notes.LNK",
       {127, "", "machine: cannot run C:\\Links\\Notes.LNK (a shortcut to C:\\Tools\\notes.txt): "
                 "An attempt was made to load a program with an incorrect format.\n"}},
      {"C:\\Links\\Site.url",
       {1, "", "machine: C:\\Links\\Site.url is an internet shortcut to http://zephyr.example/; the machine has no "
               "web browser to open it\n"}},
      {"C:\\Links\\Broken.lnk", {127, "", "machine: cannot open the shortcut C:\\Links\\Broken.lnk: it is no shell link\n"}},
      {"C:\\Links\\None.LNK",
       {127, "", "machine: cannot open the shortcut C:\\Links\\None.LNK: The system cannot find the file specified.\n"}},
  };
  for (const auto& [shortcut, expected] : refused) {
    Result r = Command({"run", shortcut});
    EXPECT_EQ(r.status, expected.status) << shortcut;
    EXPECT_EQ(r.err, expected.err) << shortcut;
  }
}

TEST(MachineCommand, HelpAndMistakes) {
  // The usage text is captured once here and expected word for word after each mistake below.
  Result help = Command({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"init", "path", "run"}) EXPECT_NE(help.out.find(command), std::string::npos);
  // Each mistake is named, then the usage follows.
  const std::pair<std::vector<std::string>, std::string> mistakes[] = {
      {{}, "no command given"},
      {{"reboot-now"}, "unknown command \"reboot-now\""},
      {{"path"}, "path takes one Windows path"},
      {{"run"}, "run needs a program"},
      {{"boot", "now"}, "boot takes no arguments"},
      {{"reg", "import", "x"}, "reg: the only subcommand is export"},
      {{"reg", "export"}, "reg export takes one key"},
      {{"init", "--profile"}, "init: --profile needs a profile name (win98 or nt4)"},
      {{"init", "--force"}, "init: unknown option \"--force\""},
      {{"init", "a", "b"}, "init: one directory only (\"a\" and \"b\")"},
  };
  for (const auto& [args, what] : mistakes) {
    Result r = Command(args);
    EXPECT_EQ(r.status, 2) << what;
    // Usage mistakes exit with 2, apart from the 1 of a failing command, and end with the full
    // help text.
    EXPECT_EQ(r.err, "machine: " + what + "\n" + help.out);
  }
  // An unknown profile is refused before anything is made, and its message comes without the usage
  // text.
  EXPECT_EQ(Command({"init", "--profile", "win31", "/tmp/never-made"}).err,
            "machine: unknown profile \"win31\" (win98 or nt4)\n");
  EXPECT_FALSE(std::filesystem::exists("/tmp/never-made"));
}

TEST(MachineCommand, OnlyInitMakesAMachine) {
  TempMachine scratch;
  const std::string typo = scratch.Root() + "/mistyped";
  // Each listed command, given a root with no machine.ini, fails with 1, names init as the way to
  // make one and creates nothing.
  for (const char* command : {"path 'C:\\'", "boot", "run 'C:\\x.exe'", "programs", "uninstall X", "insert A: 1",
                              "reg export HKLM\\Software"}) {
    Result r = RunProgram(typo, command);
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(r.out, "machine: no machine at " + typo + " (it has no machine.ini); \"machine init " + typo +
                         "\" makes one\n")
        << command;
  }
  EXPECT_FALSE(std::filesystem::exists(typo));
}

// machine.ini as a person may get it wrong: the message names the file, the line and
// the value, and the machine is not used.
TEST(MachineCommand, AWrongProfileIsNamed) {
  TempMachine scratch;
  // Each case rewrites machine.ini in the scratch root and runs path through the program, so the
  // message comes from reading the file in a separate process.
  const std::string ini = scratch.Root() + "/machine.ini";
  const std::pair<std::string, std::string> cases[] = {
      {"", ini + ": folder Windows=C:\\WINDOWS lies on drive C: which [Drives] does not map"},
      {"[Drives]\nC=drive_c\n[Capacity]\nC=abc\n", ini + " line 4: C=abc is not a number of bytes"},
      {"[Windows]\nAnsiCodePage=1999\n[Drives]\nC=drive_c\n",
       ini + " line 2: AnsiCodePage=1999 is a code page the machine does not know"},
      {"[Windows]\nTimeZoneBias=-6O\n[Drives]\nC=drive_c\n", ini + " line 2: TimeZoneBias=-6O is not a number"},
      {"[Drives]\nC=drive_c\nZ /\n", ini + " line 3: \"Z /\" is not a \"key=value\" line of a [section]"},
      {"[Drives]\nCD=drive_c\n", ini + " line 2: CD=drive_c is not a drive letter and a directory"},
  };
  for (const auto& [text, message] : cases) {
    // trunc makes each case start from an empty file instead of appending to the one before.
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;
    Result r = RunProgram(scratch.Root(), "path 'C:\\'");
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_EQ(r.out, "machine: " + message + "\n") << text;
  }
}

TEST(MachineCommand, RunStartsBatchFilesAndKeepsQuotes) {
  TempMachine machine;
  ASSERT_TRUE(win::CreateDirectories("C:\\Tools"));
  std::ofstream(machine.Root() + "/drive_c/Tools/report.exe")
      << "#!/bin/sh\nprintf '%s\\n' \"$TAMBERLY_COMMAND_LINE\" \"$1\" > \"$(dirname \"$0\")/out.txt\"\n";
  // The Windows command line keeps the quotes as given, while the program's first argument arrives
  // with them removed.
  Result run = Command({"run", "C:\\Tools\\report.exe", "/D=\"C:\\Program Files\""});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(HostText(machine.Root() + "/drive_c/Tools/out.txt"),
            "C:\\Tools\\report.exe /D=\"C:\\Program Files\"\n/D=C:\\Program Files\n");

  // @ECHO prints its text without the command itself, and the DEL names a full path, so it works
  // whatever the batch's folder.
  std::ofstream(machine.Root() + "/drive_c/Tools/job.bat") << "@ECHO from the batch\r\nDEL C:\\Tools\\out.txt\r\n";
  Result batch = Command({"run", "C:\\Tools\\job.bat"});
  EXPECT_EQ(batch.status, 0) << batch.err;
  // The batch's output reaches run's own output stream, with its CRLF ending turned into a
  // newline.
  EXPECT_EQ(batch.out, "from the batch\n");
  EXPECT_FALSE(std::filesystem::exists(machine.Root() + "/drive_c/Tools/out.txt"));
}

}  // namespace
