/*
 * Registers the program's resources, then runs the tests with the rtl, win, vcl and helplauncher
 * modules.
 */
#include "helplauncher/module.h"
#include "tests/common/test_main.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "win/module.h"

int main(int argc, char** argv) {
  RegisterProgramResources();
  return RunAllTests(argc, argv, {rtl::Module(), win::Module(), vcl::Module(), helplauncher::Module()});
}
