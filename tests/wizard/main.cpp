/*
 * Test entry point: registers the program's resources, then runs all tests with the listed modules
 * passed to the runner.
 */
#include "archive/module.h"
#include "engine/module.h"
#include "inet/module.h"
#include "support/module.h"
#include "tests/common/test_main.h"
#include "translator/module.h"
#include "vcl/resources.h"
#include "vcl/module.h"
#include "win/module.h"
#include "wizard/module.h"

int main(int argc, char** argv) {
  RegisterProgramResources();
  return RunAllTests(argc, argv,
                     {rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                      archive::Module(), translator::Module(), engine::Module(), wizard::Module()});
}
