// The setup file trailer's fuzz corpus and crash inputs, replayed.
#include <gtest/gtest.h>

#include "tests/common/fuzz_replay.h"
#include "tests/fuzz/setup_trailer_fuzz.h"

TEST(SetupTrailerReplay, CorpusAndCrashesRunCleanly) {
  EXPECT_GT(ReplayFuzzInputs("setup_trailer", FuzzSetupTrailer), 0u);
}
