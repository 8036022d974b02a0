#include "tests/archive/archive_fixture.h"

namespace archive_tests {
namespace {

// On code page 932, ソ and ポ end in the bytes of "\" and "|".
class DoubleByteNames : public ArchiveTest {
protected:
  DoubleByteNames() : ArchiveTest({{"Windows", "AnsiCodePage", "932"}, {"Windows", "OemCodePage", "932"}}) {}
};

TEST_F(DoubleByteNames, RoundTripThroughAnArchive) {
  const std::string so = "\x83\x5C", po = "\x83\x7C";
  Put("C:\\SRC\\" + so + "\\" + po + ".txt", "katakana");
  Compress("C:\\out\\names.1", {"C:\\SRC\\" + so + "\\" + po + ".txt"});
  Extract("C:\\out\\names.1", {"C:\\SRC\\" + so + "\\" + po + ".txt"}, "C:\\dest\\" + so);
  EXPECT_EQ("katakana", Get("C:\\dest\\" + so + "\\" + po + ".txt"));
  EXPECT_EQ(std::vector<std::string>{po + ".txt"}, List("C:\\dest\\" + so));
}

}  // namespace
}  // namespace archive_tests
