/*
 * Replays a fuzz target's saved inputs under the test runner. Each regular file under the target's
 * corpus directory, then its crashes directory, is read whole and handed to the entry point, which
 * must return 0.
 */
#include "tests/common/fuzz_replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

size_t ReplayFuzzInputs(const char* target, int (*entry)(const uint8_t* data, size_t size)) {
  const fs::path fuzz = fs::path(TESTS_SOURCE_DIR) / "fuzz";
  size_t inputs = 0;
  for (const char* kind : {"corpus", "crashes"}) {
    const fs::path dir = fuzz / kind / target;
    // A missing directory adds nothing to the count.
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(dir)) {
      if (!file.is_regular_file()) continue;
      SCOPED_TRACE(file.path().string());
      std::ifstream in(file.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      EXPECT_EQ(0, entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      ++inputs;
    }
  }
  return inputs;
}
