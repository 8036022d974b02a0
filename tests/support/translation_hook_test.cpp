/*
 * TranslateMessage passes text through the installed hook only while one is set, and returns it
 * unchanged before any hook is set and after the hook is reset to null.
 */
#include "support/translation_hook.h"

#include <gtest/gtest.h>

namespace support {
namespace {

AnsiString Shout(const AnsiString& text) { return text + "!"; }

TEST(TranslationHookTest, TranslatesThroughTheHookOnlyWhileOneIsSet) {
  EXPECT_EQ(TranslateMessage("Cannot expand"), "Cannot expand");
  SetTranslationHook(&Shout);
  EXPECT_EQ(TranslateMessage("Cannot expand"), "Cannot expand!");
  SetTranslationHook(nullptr);
  EXPECT_EQ(TranslateMessage("Cannot expand"), "Cannot expand");
}

}  // namespace
}  // namespace support
