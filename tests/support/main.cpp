#include "support/module.h"
#include "tests/common/test_main.h"
#include "vcl/module.h"

int main(int argc, char** argv) {
  return RunAllTests(argc, argv, {rtl::Module(), vcl::Module(), support::Module()});
}
