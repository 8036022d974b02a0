#include "tests/common/test_main.h"

int main(int argc, char** argv) { return RunAllTests(argc, argv, {rtl::Module()}); }
