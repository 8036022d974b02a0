/*
 * Runs in a child process started by the registry tests so that another process uses the same
 * machine. It sets up the rtl and win modules and opens the report file. It then writes numbered
 * string values under an HKEY_LOCAL_MACHINE key or reads one value, appending a line to the report
 * after each write that returned or for the value read. It exits with 0 on success, 1 when a
 * registry call fails, 2 on bad arguments or an unopenable report, and 3 on a short report write.
 */
#include "tests/win/registry_child.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "rtl/module.h"
#include "win/module.h"
#include "win/registry.h"

namespace tests {

namespace {

using namespace win;

void Report(int fd, const std::string& line) {
  std::string text = line + "\n";
  // A partial write ends the process at once with exit code 3, so the report never holds a half
  // line.
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
}

int Write(const std::string& path, long count, int report) {
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                     nullptr) != ERROR_SUCCESS)
    return 1;
  // A count of 0 never ends the loop, so the writer runs until killed. An index is reported only
  // after RegSetValueEx succeeded, so every reported line names a stored value.
  for (long i = 0; count == 0 || i < count; ++i) {
    std::string name = 'v' + std::to_string(i), text = "value " + std::to_string(i);
    if (RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS)
      return 1;
    Report(report, std::to_string(i));
  }
  RegCloseKey(key);
  return 0;
}

int Read(const std::string& path, const std::string& name, int report) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  char buffer[256];
  DWORD size = sizeof buffer;
  LONG result = RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  // size counts the stored terminator, and the reported line drops it. For example, "hello" stored
  // with size 6 reports five characters.
  if (result != ERROR_SUCCESS || size == 0) return 1;
  Report(report, std::string(buffer, size - 1));
  return 0;
}

}  // namespace

int RunRegistryChild(int argc, char** argv) {
  // argv[1] is the child switch, argv[2] the mode, argv[3] the key path, argv[4] the count or
  // value name, and argv[5] the report path.
  if (argc != 6) return 2;
  rtl::ModuleChain chain({rtl::Module(), win::Module()});
  // O_APPEND lets several runs, and the parent's reads, see lines in order in one file.
  int report = ::open(argv[5], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (report < 0) return 2;
  std::string mode = argv[2];
  int result = mode == "write" ? Write(argv[3], std::stol(argv[4]), report)
             : mode == "read"  ? Read(argv[3], argv[4], report)
                               : 2;
  ::close(report);
  return result;
}

}  // namespace tests
