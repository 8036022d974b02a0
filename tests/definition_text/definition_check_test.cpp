// The build's way from a maker's files to an installation program's definition: the
// licence put in (definition_text), then the definition read as the program reads it
// (definition_check). A broken definition fails naming the maker's own file and the
// line of the mistake there, wherever it stands from the licence's object.
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const std::string kTemplate = std::string(TEMPLATE_DIR) + "/Product.dfm";
const std::string kLicence = std::string(TEMPLATE_DIR) + "/Licence.txt";

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DefinitionCheck : public ::testing::Test {
protected:
  void SetUp() override {
    std::string base = fs::temp_directory_path() / "tamberly-definition-XXXXXX";
    ASSERT_TRUE(::mkdtemp(base.data()));
    dir_ = base;
    maker_ = dir_ + "/Product.dfm";
    built_ = dir_ + "/built.dfm";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The command's exit status and what it wrote.
  static int Run(const std::string& command, std::string* output) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    output->clear();
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output->append(buffer, n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The template with the first text replaced by the second, as the maker's file, taken
  // through the build's two steps; headless and with no machine, as a build host is.
  int Build(const std::string& from, const std::string& to, std::string* output) {
    std::string text = Text(kTemplate);
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    std::ofstream(maker_, std::ios::binary) << text;
    const int put = Run(std::string(DEFINITION_TEXT_PROGRAM) + " --code-page 1252 --licence '" + kLicence + "' '" +
                            maker_ + "' '" + built_ + "'",
                        output);
    if (put != 0) return put;
    return Run("env TAMBERLY_HEADLESS=1 TAMBERLY_MACHINE='" + dir_ + "/no machine' " + DEFINITION_CHECK_PROGRAM +
                   " '" + built_ + "' '" + maker_ + "'",
               output);
  }

  std::string dir_, maker_, built_;
};

TEST_F(DefinitionCheck, AMistakeIsReportedOnItsLineOfTheMakersFile) {
  const struct {
    const char* what;
    const char *from, *to, *message;
  } cases[] = {
      {"a typo after the licence's object", "    DialogManager = DuringCopy", "    DialogManagr = DuringCopy",
       "Property DialogManagr does not exist on line 89"},
      {"an unknown class", "TBadInstallationDlg", "TBadInstallDlg", "Class TBadInstallDlg not found on line 95"},
      {"an unresolved reference", "DialogManager = AfterGoodInstall", "DialogManager = AfterGoodInstal",
       "Unresolved reference to component AfterGoodInstal on line 93"},
      {"an unterminated string before it", "'Zephyr Notes Setup'", "'Zephyr Notes Setup",
       "Unterminated string on line 2"},
      {"an invalid value in the licence's object", "    Order = 20", "    Order = twenty",
       "Invalid property value on line 85: Order = twenty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string output;
    EXPECT_EQ(Build(c.from, c.to, &output), 1) << output;
    EXPECT_EQ(output, maker_ + ": " + c.message + "\n");
  }
}

TEST_F(DefinitionCheck, TheTemplateAsItIsPassesInSilence) {
  std::string output;
  EXPECT_EQ(Build("", "", &output), 0) << output;
  EXPECT_EQ(output, "");
}

}  // namespace
