#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/common/test_main.h"
#include "tests/win/registry_child.h"
#include "win/files.h"
#include "win/module.h"

namespace {

// The other process of the share-mode tests: opens a file of the machine for reading
// with the share mode given, reports it through a marker file and waits to be killed.
int HoldOpenFile(const char* path, const char* shareMode, const char* marker) {
  rtl::ModuleChain chain({rtl::Module(), win::Module()});
  win::HANDLE h = win::CreateFile(path, win::GENERIC_READ, static_cast<win::DWORD>(std::stoul(shareMode)),
                                  nullptr, win::OPEN_EXISTING, 0, nullptr);
  if (h == win::INVALID_HANDLE_VALUE) return 2;
  std::ofstream(marker) << "open";
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--hold") return HoldOpenFile(argv[2], argv[3], argv[4]);
  if (argc > 1 && std::string(argv[1]) == tests::kRegistryChildSwitch) return tests::RunRegistryChild(argc, argv);
  return RunAllTests(argc, argv, {rtl::Module(), win::Module()});
}
