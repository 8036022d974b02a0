// The archive reader's fuzz corpus and crash inputs, replayed.
#include <gtest/gtest.h>

#include "tests/common/fuzz_replay.h"
#include "tests/fuzz/archive_reader_fuzz.h"

TEST(ArchiveReaderReplay, CorpusAndCrashesRunCleanly) {
  EXPECT_GT(ReplayFuzzInputs("archive_reader", FuzzArchiveReader), 0u);
}
