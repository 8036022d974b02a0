// Feeds the archive reader's fuzz corpus and every crash it ever found to its entry
// point, so that a mended fault stays mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/archive_reader_fuzz.h"

namespace {

namespace fs = std::filesystem;

TEST(ArchiveReaderReplay, CorpusAndCrashesRunCleanly) {
  const fs::path fuzz = fs::path(__FILE__).parent_path().parent_path() / "fuzz";
  size_t inputs = 0;
  for (const char* kind : {"corpus", "crashes"}) {
    const fs::path dir = fuzz / kind / "archive_reader";
    if (!fs::is_directory(dir)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      EXPECT_EQ(0, FuzzArchiveReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0u);
}

}  // namespace
