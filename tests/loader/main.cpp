/*
 * Runs the tests through RunAllTests, passing it the command line and five modules.
 */
#include "archive/module.h"
#include "support/module.h"
#include "tests/common/test_main.h"
#include "vcl/module.h"
#include "win/module.h"

int main(int argc, char** argv) {
  return RunAllTests(argc, argv, {rtl::Module(), win::Module(), vcl::Module(), support::Module(), archive::Module()});
}
