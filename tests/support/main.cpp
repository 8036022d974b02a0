/*
 * Acts as the registry-reading child when the first argument is the switch; otherwise it runs
 * every test over the four modules.
 */
#include <string>

#include "support/module.h"
#include "tests/common/test_main.h"
#include "tests/support/registry_child.h"
#include "vcl/module.h"
#include "win/module.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == tests::kRegistryReadSwitch) return tests::RunRegistryRead(argc, argv);
  return RunAllTests(argc, argv, {rtl::Module(), win::Module(), vcl::Module(), support::Module()});
}
