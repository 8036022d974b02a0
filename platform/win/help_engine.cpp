#include "win/help_engine.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "win/handles.h"
#include "win/machine.h"
#include "win/processes.h"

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
      out += "#";
      out += std::to_string(static_cast<unsigned char>(c));
    } else
      out += c;
  }
  return out;
}

bool StartViewer(const std::string& viewer, const std::string& command, const std::string& file,
                 const std::string& data) {
  std::string commandLine = "\"" + viewer + "\" " + command + " \"" + file + "\" " + data;
  STARTUPINFO startup{sizeof(STARTUPINFO), 0, 0};
  PROCESS_INFORMATION info{};
  if (!CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &info))
    return false;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

}  // namespace

BOOL WinHelp(HWND, const char* helpFile, UINT command, uintptr_t data) {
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
  log << name << '\t' << Printable(file) << '\t' << Printable(dataText) << (ok ? "" : "\tfailed") << '\n';
  return ok ? TRUE : FALSE;
}

}  // namespace win
