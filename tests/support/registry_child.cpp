/*
 * Entry of the child process. It sets up the module chain, reads one registry string and appends
 * it to a report file, so a test can see values from another process.
 */
#include "tests/support/registry_child.h"

#include <fstream>
#include <string>

#include "rtl/module.h"
#include "support/module.h"
#include "support/routines_Registry.h"
#include "vcl/module.h"
#include "win/module.h"

namespace tests {

int RunRegistryRead(int argc, char** argv) {
  // Exactly five arguments after the program name are required; otherwise the exit code is 2.
  if (argc != 6) return 2;
  rtl::ModuleChain chain({rtl::Module(), win::Module(), vcl::Module(), support::Module()});
  std::ofstream report(argv[5], std::ios::app);
  report << support::RegReadString(std::stoi(argv[2]), argv[3], argv[4], "<default>") << "\n";
  // Exit code 1 means the report line could not be written.
  return report.flush() ? 0 : 1;
}

}  // namespace tests
