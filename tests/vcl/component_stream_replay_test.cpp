// The component-stream reader's fuzz corpus and crash inputs, replayed.
#include <gtest/gtest.h>

#include "tests/common/fuzz_replay.h"
#include "tests/fuzz/component_stream_fuzz.h"

TEST(ComponentStreamReplay, CorpusAndCrashesRunCleanly) {
  EXPECT_GT(ReplayFuzzInputs("component_stream", FuzzComponentStream), 0u);
}
