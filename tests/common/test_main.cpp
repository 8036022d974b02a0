/*
 * Keeps the module chain alive across the whole gtest run and returns the run's result.
 */
#include "tests/common/test_main.h"

#include <gtest/gtest.h>

int RunAllTests(int argc, char** argv, std::vector<rtl::ModuleEntry> modules) {
  testing::InitGoogleTest(&argc, argv);
  rtl::ModuleChain chain(std::move(modules));
  return RUN_ALL_TESTS();
}
