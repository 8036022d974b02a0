// The remote file list reader's fuzz corpus and crash inputs, replayed.
#include <gtest/gtest.h>

#include "tests/common/fuzz_replay.h"
#include "tests/fuzz/remote_file_list_fuzz.h"

TEST(RemoteFileListReplay, CorpusAndCrashesRunCleanly) {
  EXPECT_GT(ReplayFuzzInputs("remote_file_list", FuzzRemoteFileList), 0u);
}
