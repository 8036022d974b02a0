#include "win/help_engine.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "win/handles.h"
#include "win/machine.h"
#include "win/processes.h"
#include "win/windows.h"

namespace win {

namespace {

std::string CommandName(UINT command) {
  switch (command) {
    case HELP_CONTEXT: return "HELP_CONTEXT";
    case HELP_QUIT: return "HELP_QUIT";
    case HELP_CONTENTS: return "HELP_CONTENTS";
    case HELP_FINDER: return "HELP_FINDER";
    case HELP_COMMAND: return "HELP_COMMAND";
    default: {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%X", command);
      return hex;
    }
  }
}

// One log line holds one request: control bytes cannot break it.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32) {
      out += '#';
      out += std::to_string(static_cast<unsigned char>(c));
    } else
      out += c;
  }
  return out;
}

// One argument of a command line: in double quotes, each quote inside doubled, so
// that blanks and quotes in it cannot end it or start another argument.
std::string Quoted(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) quoted += c == '"' ? "\"\"" : std::string(1, c);
  return quoted + "\"";
}

bool StartViewer(const std::string& viewer, const std::string& command, const std::string& file,
                 const std::string& data) {
  std::string commandLine = Quoted(viewer) + " " + command + " " + Quoted(file) + " " + Quoted(data);
  STARTUPINFO startup{sizeof(STARTUPINFO), 0, 0};
  PROCESS_INFORMATION info{};
  if (!CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &info))
    return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

// The owner's part of a log line: the help window belongs to the program whose
// window asked, so the owner shows which one that was.
std::string OwnerField(HWND owner) {
  if (!owner || !IsWindow(owner)) return "";
  char title[256];
  int n = GetWindowText(owner, title, sizeof title);
  return "\towner " + Printable(std::string(title, n > 0 ? n : 0));
}

}  // namespace

BOOL WinHelp(HWND owner, const char* helpFile, UINT command, uintptr_t data) {
  const Machine& machine = CurrentMachine();
  std::string file = helpFile ? helpFile : "";
  std::string dataText = command == HELP_COMMAND && data ? std::string(reinterpret_cast<const char*>(data))
                                                         : std::to_string(data);
  std::string name = CommandName(command);
  bool ok = !machine.Failing("WinHelp");
  if (ok && command != HELP_QUIT) {
    std::string viewer = machine.Setting("Help", "Viewer");
    if (!viewer.empty()) ok = StartViewer(viewer, name, file, dataText);
  }
  std::ofstream log(machine.Root() + "/help.log", std::ios::app);
  log << name << '\t' << Printable(file) << '\t' << Printable(dataText) << OwnerField(owner) << (ok ? "" : "\tfailed")
      << '\n';
  return ok ? TRUE : FALSE;
}

}  // namespace win
