#include "win/script.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using win::TakeScriptAnswer;

// Script files in a temporary directory, with TAMBERLY_SCRIPT restored afterwards.
class Script : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* old = ::getenv("TAMBERLY_SCRIPT")) previous = old;
    dir = std::filesystem::temp_directory_path() / ("tamberly-script-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    win::ResetScriptAnswers();
  }
  void TearDown() override {
    if (previous)
      ::setenv("TAMBERLY_SCRIPT", previous->c_str(), 1);
    else
      ::unsetenv("TAMBERLY_SCRIPT");
    win::ResetScriptAnswers();
    std::filesystem::remove_all(dir);
  }
  // Writes a script and names it in TAMBERLY_SCRIPT.
  void Use(const std::string& name, const std::string& text) {
    std::string path = dir / name;
    std::ofstream(path, std::ios::binary) << text;
    ::setenv("TAMBERLY_SCRIPT", path.c_str(), 1);
  }
  std::filesystem::path dir;
  std::optional<std::string> previous;
};

TEST_F(Script, EachKeywordTakesItsOwnLinesInOrderOnce) {
  Use("a.txt",
      "browse select C:\\Data\r\n"
      "browser select nowhere\n"
      "newfolder Setup Files\n"
      "browse\n"
      "browse cancel\n");
  EXPECT_EQ(TakeScriptAnswer("browse"), "select C:\\Data");
  EXPECT_EQ(TakeScriptAnswer("browse"), "");
  EXPECT_EQ(TakeScriptAnswer("newfolder"), "Setup Files");
  EXPECT_EQ(TakeScriptAnswer("browse"), "cancel");
  EXPECT_EQ(TakeScriptAnswer("browse"), std::nullopt);
  EXPECT_EQ(TakeScriptAnswer("newfolder"), std::nullopt);
  EXPECT_EQ(TakeScriptAnswer("browser"), "select nowhere");
  EXPECT_EQ(TakeScriptAnswer("brow"), std::nullopt);
}

TEST_F(Script, ResetOrAnotherFileReadsTheLinesAfresh) {
  Use("a.txt", "ask yes\n");
  EXPECT_EQ(TakeScriptAnswer("ask"), "yes");
  EXPECT_EQ(TakeScriptAnswer("ask"), std::nullopt);
  win::ResetScriptAnswers();
  EXPECT_EQ(TakeScriptAnswer("ask"), "yes");

  Use("b.txt", "ask no\n");
  EXPECT_EQ(TakeScriptAnswer("ask"), "no");

  ::setenv("TAMBERLY_SCRIPT", (dir / "missing.txt").c_str(), 1);
  EXPECT_EQ(TakeScriptAnswer("ask"), std::nullopt);
  ::unsetenv("TAMBERLY_SCRIPT");
  EXPECT_EQ(TakeScriptAnswer("ask"), std::nullopt);
}

}  // namespace
