/*
 * Drives SmallMap through growth to twenty entries, shrinking, clearing and regrowth, and after
 * each step checks it against a std::map that receives the same operations.
 */
#include "vcl/small_map.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Entries stay findable, with their values, while the map grows past the few it lists
// and shrinks again, and a key taken out is gone in either form.
TEST(SmallMapTest, KeepsItsEntriesAsItGrowsAndShrinks) {
  vcl::SmallMap<int, int> map;
  std::map<int, int> expected;
  // Checks that ForEach visits each key once with its value, that Size agrees, and that Find
  // reaches every expected entry.
  auto same = [&](const char* when) {
    std::map<int, int> seen;
    map.ForEach([&](int key, int value) { EXPECT_TRUE(seen.emplace(key, value).second) << when; });
    EXPECT_EQ(seen, expected) << when;
    EXPECT_EQ(map.Size(), expected.size()) << when;
    for (const auto& [key, value] : expected) {
      ASSERT_NE(map.Find(key), nullptr) << when << " " << key;
      EXPECT_EQ(*map.Find(key), value) << when << " " << key;
    }
  };
  for (int key = 0; key < 20; ++key) {
    map[key] = key * 10;
    expected[key] = key * 10;
    same("growing");
  }
  // operator[] on a key already present returns its value for update.
  ++map[3];
  ++expected[3];
  for (int key = 19; key >= 2; --key) {
    EXPECT_TRUE(map.Erase(key));
    // Erasing a key that is absent answers false.
    EXPECT_FALSE(map.Erase(key));
    EXPECT_FALSE(map.Contains(key));
    expected.erase(key);
    same("shrinking");
  }
  for (int key = 30; key < 40; ++key) {
    map[key] = key;
    expected[key] = key;
  }
  same("growing again");
  for (int key : {0, 1, 30, 31}) {
    EXPECT_TRUE(map.Erase(key));
    expected.erase(key);
  }
  same("smaller again");
  map.Clear();
  expected.clear();
  same("cleared");
  EXPECT_TRUE(map.Empty());
  for (int key = 0; key < 5; ++key) {
    map[key] = key;
    expected[key] = key;
  }
  for (int key : {2, 4, 0}) {
    EXPECT_TRUE(map.Erase(key));
    expected.erase(key);
    same("a few taken out");
  }
  // Twelve keys added and taken out again, then every remaining key erased, must leave the map
  // empty and still able to take a new entry.
  for (int key = 0; key < 12; ++key) map[key + 100] = key;
  for (int key = 0; key < 12; ++key) map.Erase(key + 100);
  for (const auto& [key, value] : expected) map.Erase(key);
  expected.clear();
  same("all the many taken out");
  EXPECT_TRUE(map.Empty());
  map[7] = 7;
  expected[7] = 7;
  same("one after the many");
}

}  // namespace
