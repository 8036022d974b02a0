/*
 * Checks TSha256 hex digests of an empty, a short and a million-byte input, fed once whole and
 * once in 8191-byte pieces that must give the same digest.
 */
#include "rtl/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Sha256, KnownDigestsWholeAndInPieces) {
  struct Case {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    rtl::TSha256 whole;
    whole.Update(c.text.data(), c.text.size());
    EXPECT_EQ(whole.HexDigest(), c.digest);
    rtl::TSha256 pieces;
    // 8191 is not a multiple of SHA-256's 64-byte block, so pieces end in the middle of a block;
    // for the empty text this loop makes no Update call at all.
    for (size_t at = 0; at < c.text.size(); at += 8191)
      pieces.Update(c.text.data() + at, std::min<size_t>(8191, c.text.size() - at));
    EXPECT_EQ(pieces.HexDigest(), c.digest);
  }
}

}  // namespace
