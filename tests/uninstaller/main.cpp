#include <fcntl.h>

#include "support/module.h"
#include "tests/common/test_main.h"
#include "uninstaller/module.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "win/module.h"
#include "win/share_modes.h"

int main(int argc, char** argv) {
  RegisterProgramResources();
  // The test program's own file is in use, as a running program's is, so that the
  // uninstaller's self-deletion cannot remove it.
  win::ClaimRunningImage(::open("/proc/self/exe", O_RDONLY));
  return RunAllTests(argc, argv,
                     {rtl::Module(), win::Module(), vcl::Module(), support::Module(), uninstaller::Module()});
}
