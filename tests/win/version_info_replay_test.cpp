// The version reader's fuzz corpus and crash inputs, replayed.
#include <gtest/gtest.h>

#include "tests/common/fuzz_replay.h"
#include "tests/fuzz/version_info_fuzz.h"

TEST(VersionInfoReplay, CorpusAndCrashesRunCleanly) { EXPECT_GT(ReplayFuzzInputs("version_info", FuzzVersionInfo), 0u); }
