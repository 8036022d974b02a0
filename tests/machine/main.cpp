/*
 * Runs all tests with the rtl and win modules passed to RunAllTests.
 */
#include "tests/common/test_main.h"
#include "win/module.h"

int main(int argc, char** argv) { return RunAllTests(argc, argv, {rtl::Module(), win::Module()}); }
