/*
 * Carries out the machine command's subcommands. RunMachineCommand makes the script and screenshot
 * variables absolute, chooses a handler by the first word and turns an rtl::Exception into status
 * 1. Mistakes in arguments go through Mistake, which prints the usage and returns 2. Run sends a
 * shortcut to OpenShortcut and runs a batch file inside this process. Any other program starts
 * through RunAndWait, with a command line from WindowsCommandLine, in the folder StartFolder
 * chooses.
 */
#include "tools/machine/machine_commands.h"

#include <stdlib.h>
#include <unistd.h>

#include <cctype>

#include "tools/machine/machine_programs.h"
#include "tools/machine/machine_shortcuts.h"
#include "tools/machine/toolkit.h"
#include "rtl/strings.h"
#include "win/batch.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/machine.h"
#include "win/paths.h"
#include "win/processes.h"
#include "win/registry.h"
#include "win/registry_export.h"
#include "win/removable_media.h"
#include "win/restart.h"

namespace machine_tool {

namespace {

const char* const kUsage =
    "usage: machine COMMAND [ARGS...]\n"
    "\n"
    "Commands:\n"
    "  init [--profile win98|nt4] [DIR]  create the machine at DIR (default: TAMBERLY_MACHINE,\n"
    "                                    else ~/.local/share/tamberly/machine); profile win98;\n"
    "                                    the toolkit goes into C:\\Tamberly. Every other command\n"
    "                                    uses the machine TAMBERLY_MACHINE names (else that\n"
    "                                    default) and refuses a missing one\n"
    "  path WINPATH                      print the host path that WINPATH maps to\n"
    "  run PROGRAM [ARGS...]             run a program (or a .bat file) of the machine with its\n"
    "                                    Windows command line and wait for it; its exit status\n"
    "                                    is machine's. It starts in its own folder, or in the\n"
    "                                    current one when that is on a machine drive but Z:.\n"
    "                                    A .LNK shortcut starts its target; a .URL one is named\n"
    "                                    with its address\n"
    "  boot                              start the machine as Windows does: WININIT.INI renames,\n"
    "                                    pending file operations, then the RunOnce entries;\n"
    "                                    status 1 when a file operation or a RunOnce program\n"
    "                                    failed\n"
    "  insert DRIVE N                    put medium N into a removable drive (e.g. insert A: 2)\n"
    "  programs                          list Add/Remove Programs: name, a tab, uninstall command\n"
    "  uninstall NAME                    run the uninstall command of program NAME and wait\n"
    "  reg export KEY                    print KEY (e.g. HKLM\\Software\\X) and its subkeys as\n"
    "                                    REGEDIT4 text\n"
    "  --help                            this text\n";

// A relative name is joined to the current directory: "m" in /home/u gives "/home/u/m". When
// getcwd fails, "." stands in and the result stays relative.
std::string Absolute(const std::string& dir) {
  if (!dir.empty() && dir[0] == '/') return dir;
  char cwd[4096];
  return std::string(::getcwd(cwd, sizeof cwd) ? cwd : ".") + "/" + dir;
}

int Init(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string profile, dir;
  // Options may come in any order after "init"; --profile takes the next word, and a second
  // directory is a mistake.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--profile") {
      if (i + 1 == args.size()) return Mistake(err, "init: --profile needs a profile name (win98 or nt4)");
      profile = args[++i];
    } else if (args[i].rfind("--", 0) == 0) {
      return Mistake(err, "init: unknown option \"" + args[i] + "\"");
    } else if (!dir.empty()) {
      return Mistake(err, "init: one directory only (\"" + dir + "\" and \"" + args[i] + "\")");
    } else {
      dir = args[i];
    }
  }
  std::string root = dir.empty() ? win::MachineRootFromEnvironment() : Absolute(dir);
  win::InitMachine(root, profile.empty() ? "win98" : profile);
  // The profile is read back from the machine, because a machine that already exists at root may
  // have another profile than the one asked for.
  const std::string made = win::CurrentMachine().GetProfile().name;
  // Only a profile given explicitly is checked; without --profile an existing machine of any
  // profile is accepted.
  if (!profile.empty() && made != profile) {
    err << "machine: a machine with profile " << made << " exists at " << root << "; init cannot make it "
        << profile << "\n";
    return 1;
  }
  win::WriteProfileRegistry();
  InstallToolkit();
  out << "machine " << root << " (profile " << made << ")\n";
  // The hint is printed only when the other commands would not find this machine by themselves.
  if (root != win::MachineRootFromEnvironment())
    out << "other commands use it with TAMBERLY_MACHINE=" << root << "\n";
  return 0;
}

int Path(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return Mistake(err, "path takes one Windows path");
  std::string host;
  // A Windows path that maps nowhere gives status 1 with the system's error text.
  if (!win::HostPathOf(args[1], host)) {
    err << "machine: " << args[1] << ": " << win::SysErrorMessage(win::GetLastError()) << "\n";
    return 1;
  }
  out << host << "\n";
  return 0;
}

// A batch file's full Windows path; empty when it maps nowhere.
std::string FullPath(const std::string& name) {
  // The first call, with no buffer, gives the size needed; the second fills it, and resize keeps
  // only the characters written.
  std::string path(win::GetFullPathName(name.c_str(), 0, nullptr, nullptr), '\0');
  path.resize(win::GetFullPathName(name.c_str(), static_cast<win::DWORD>(path.size()), path.data(), nullptr));
  return path;
}

// The folder a program or batch file (its full path) started by `machine run` starts
// in: its own, as Windows' shell starts it, unless machine was started in a folder of
// a drive of the machine other than Z: (the host's), which it keeps. Empty when
// neither is known.
std::string StartFolder(const std::string& path) {
  char cwd[4096];
  // The host's current folder is named as a Windows path, empty when it lies on no machine drive.
  const std::string here = ::getcwd(cwd, sizeof cwd) ? win::WindowsPathOfHost(cwd) : "";
  if (!here.empty() && std::toupper(static_cast<unsigned char>(here[0])) != 'Z') return here;
  const size_t slash = win::LastSeparatorOf(path);
  if (slash == std::string::npos) return "";
  // For "C:\setup.exe" the separator is at 2 and the folder is "C:\"; a bare "C:" would not name
  // the root.
  return path.substr(0, slash == 2 ? 3 : slash);  // "C:\" keeps its backslash
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2) return Mistake(err, "run needs a program");
  std::vector<std::string> words(args.begin() + 1, args.end());
  // A host path becomes its machine name; when it maps nowhere it is passed on as written.
  if (words[0][0] == '/') {  // a host path: its name on the machine
    std::string windowsPath = win::WindowsPathOfHost(Absolute(words[0]));
    if (!windowsPath.empty()) words[0] = windowsPath;
  }
  if (IsShortcut(words[0])) return OpenShortcut(words[0], {words.begin() + 1, words.end()}, out, err);
  if (win::IsBatchFile(words[0])) {
    // The batch file runs in this process, named whole before it moves to its folder.
    const std::string full = FullPath(words[0]);
    const std::string folder = StartFolder(full);
    // The full path replaces the name only after the folder change succeeds; otherwise the name
    // stays relative to the unchanged folder.
    if (!folder.empty() && win::SetCurrentDirectory(folder.c_str())) words[0] = full;
    return static_cast<int>(win::RunCommand(WindowsCommandLine(words), out));
  }
  // The folder is worked out from where ProgramPath finds the program, not from the name as typed.
  const std::string folder = StartFolder(win::ProgramPath(words[0]));
  return RunAndWait(WindowsCommandLine(words), words[0], out, err, folder.empty() ? nullptr : folder.c_str());
}

int Boot(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return Mistake(err, "boot takes no arguments");
  // The outcome tests true when nothing failed; otherwise the two counts say which kind of step
  // failed, and both may be set.
  const win::BootOutcome outcome = win::BootMachine(out);
  if (outcome) return 0;
  if (outcome.failedOperations > 0) err << "machine: boot: some file operations failed (see above)\n";
  if (outcome.failedPrograms > 0) err << "machine: boot: some RunOnce programs failed (see above)\n";
  return 1;
}

int Insert(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  int medium = 0;
  // A medium that is not a number is an argument mistake, with status 2 and not 1.
  if (args.size() != 3 || !rtl::TryStrToInt(args[2], medium))
    return Mistake(err, "insert takes a drive and a medium number");
  if (!win::InsertMedium(args[1], medium)) {
    err << "machine: cannot put medium " << args[2] << " into " << args[1]
        << ": it is no removable drive of the machine or no medium number\n";
    return 1;
  }
  out << "medium " << medium << " in " << args[1] << "\n";
  return 0;
}

int Reg(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // "reg" alone or with any other subcommand is a mistake.
  if (args.size() < 2 || args[1] != "export") return Mistake(err, "reg: the only subcommand is export");
  if (args.size() != 3) return Mistake(err, "reg export takes one key");
  if (!win::ExportRegistryKey(args[2], out)) {
    err << "machine: no registry key " << args[2] << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int RunAndWait(const std::string& commandLine, const std::string& program, std::ostream& out, std::ostream& err,
               const char* currentDirectory) {
  // The flush puts out everything written so far before the program starts.
  out.flush();
  win::DWORD code = 0;
  if (!win::RunToExit(commandLine, code, currentDirectory)) {
    err << "machine: cannot run " << program << ": " << win::SysErrorMessage(win::GetLastError()) << "\n";
    // 127 is the status shells use for a command that cannot be started.
    return 127;
  }
  return static_cast<int>(code);
}

std::string WindowsCommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    // A word with quotes of its own is Windows command-line text already.
    bool quote = w.empty() || (w.find_first_of(" \t") != std::string::npos && w.find('"') == std::string::npos);
    line += quote ? "\"" + w + "\"" : w;
  }
  return line;
}

int Mistake(std::ostream& err, const std::string& what) {
  // The full usage always follows the message.
  err << "machine: " << what << "\n" << kUsage;
  return 2;
}

int RunMachineCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Mistake(err, "no command given");
  // The programs it starts run in folders of the machine: a script or a pictures
  // folder named relative to where machine was started is given to them whole.
  for (const char* name : {"TAMBERLY_SCRIPT", "TAMBERLY_SCREENSHOTS"})
    if (const char* value = ::getenv(name); value && *value) ::setenv(name, Absolute(value).c_str(), 1);
  const std::string& command = args[0];
  // Only rtl::Exception is caught; it becomes status 1 with its message, and any other exception
  // passes on to the caller.
  try {
    if (command == "--help" || command == "-h" || command == "help") {
      out << kUsage;
      return 0;
    }
    if (command == "init") return Init(args, out, err);
    if (command == "path") return Path(args, out, err);
    if (command == "run") return Run(args, out, err);
    if (command == "boot") return Boot(args, out, err);
    if (command == "reg") return Reg(args, out, err);
    if (command == "insert") return Insert(args, out, err);
    if (command == "programs") return ListPrograms(args, out, err);
    if (command == "uninstall") return UninstallProgram(args, out, err);
  } catch (const rtl::Exception& e) {
    err << "machine: " << e.Message() << "\n";
    return 1;
  }
  // This is reached only when no command name matched.
  return Mistake(err, "unknown command \"" + command + "\"");
}

}  // namespace machine_tool
