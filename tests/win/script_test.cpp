/*
 * Tests the scripted answers read from the file that TAMBERLY_SCRIPT names, where each line begins
 * with a keyword. TakeScriptAnswer(keyword) hands out the rest of the next unused line with that
 * keyword, and TakeScriptAction hands out the next action line whole. Each returns std::nullopt
 * once its lines run out. ResetScriptAnswers starts over, and naming another file reads it afresh.
 * The fixture restores the variable and removes its folder after each test.
 */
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
    // A folder per process id keeps test processes that run at once from sharing script files; the
    // reset clears lines left over from an earlier test.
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

// Each keyword keeps its own place. "browse" alone gives an empty answer, the CR of a CRLF line
// and blank lines are dropped, and "brow" matches no line. The answer line is still there after
// every action has been taken.
TEST_F(Script, EachPromptTakesItsOwnLinesInOrderOnceAndActionsTheirs) {
  Use("a.txt",
      "browse select C:\\Data\r\n"
      "click Form1.StartBtn\n"
      "answer Yes\n"
      "\n"
      "browse\n"
      "input Setup Files\n"
      "screenshot after\n"
      "browse cancel\n");
  EXPECT_EQ(TakeScriptAnswer("browse"), "select C:\\Data");
  EXPECT_EQ(TakeScriptAnswer("browse"), "");
  EXPECT_EQ(TakeScriptAnswer("input"), "Setup Files");
  EXPECT_EQ(win::TakeScriptAction(), "click Form1.StartBtn");
  EXPECT_EQ(TakeScriptAnswer("browse"), "cancel");
  EXPECT_EQ(TakeScriptAnswer("browse"), std::nullopt);
  EXPECT_EQ(TakeScriptAnswer("brow"), std::nullopt);
  EXPECT_EQ(win::TakeScriptAction(), "screenshot after");
  EXPECT_EQ(win::TakeScriptAction(), std::nullopt);
  EXPECT_EQ(TakeScriptAnswer("answer"), "Yes");
}

TEST_F(Script, ResetOrAnotherFileReadsTheLinesAfresh) {
  Use("a.txt", "answer Yes\n");
  EXPECT_EQ(TakeScriptAnswer("answer"), "Yes");
  EXPECT_EQ(TakeScriptAnswer("answer"), std::nullopt);
  win::ResetScriptAnswers();
  EXPECT_EQ(TakeScriptAnswer("answer"), "Yes");

  Use("b.txt", "answer No\n");
  EXPECT_EQ(TakeScriptAnswer("answer"), "No");

  ::unsetenv("TAMBERLY_SCRIPT");
  EXPECT_EQ(TakeScriptAnswer("answer"), std::nullopt);
  EXPECT_EQ(win::TakeScriptAction(), std::nullopt);
}

// A missing file is reported on the first take. An unknown keyword is reported with its 1-based
// line number, even when the take was for a different kind of line.
TEST_F(Script, AMissingFileOrAnUnknownKeywordIsAnErrorNamingTheFile) {
  std::string missing = (dir / "missing.txt").string();
  ::setenv("TAMBERLY_SCRIPT", missing.c_str(), 1);
  try {
    TakeScriptAnswer("answer");
    FAIL();
  } catch (const win::EScriptError& e) {
    EXPECT_EQ(e.Message(), "The script file " + missing + " is missing");
  }
  Use("bad.txt", "answer Yes\nanswr No\n");
  try {
    win::TakeScriptAction();
    FAIL();
  } catch (const win::EScriptError& e) {
    EXPECT_EQ(e.Message(), "Line 2 of the script " + (dir / "bad.txt").string() + " begins with no known keyword: answr No");
  }
}

// A disk line whose number does not parse throws, and that line is used up, since the next take
// finds none.
TEST_F(Script, DiskAnswersAreMediumNumbers) {
  Use("disks.txt", "disk 2\ndisk two\n");
  EXPECT_EQ(win::TakeScriptedDisk("A:"), 2);
  EXPECT_THROW(win::TakeScriptedDisk("A:"), win::EScriptError);
  EXPECT_EQ(win::TakeScriptedDisk("A:"), std::nullopt);
}

}  // namespace
