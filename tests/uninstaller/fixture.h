// A temporary machine with an uninstall record for the product "Prod" and the
// uninstaller's form started for it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/routines_Registry.h"
#include "tests/common/registry_checks.h"
#include "tests/common/temp_machine.h"
#include "uninstaller/Unit1.h"
#include "vcl/dialogs.h"
#include "vcl/sysutils_files.h"
#include "win/script.h"
#include "win/system_info.h"

namespace tests {

// Path of the uninstall record for the product "Prod", under the local machine key; tests append
// subkeys such as "\\Files" or "\\INIFiles" to it.
inline const std::string kRecord = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Prod";

// Returns a text file's lines with any trailing carriage return dropped, so CRLF and LF files
// compare the same; a file that cannot be opened gives an empty vector.
inline std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Each test gets its own TempMachine, built from the profile and settings, and a form started in
// SetUp, so registry and files never carry over between tests.
class UninstallerTest : public testing::Test {
protected:
  explicit UninstallerTest(const std::string& profile = "win98", const std::vector<MachineSetting>& settings = {})
      : machine_(profile, settings) {}
  void SetUp() override { StartForm("C:\\Prod\\uninstall.exe Prod"); }
  void TearDown() override {
    vcl::FreeAndNil(form_);
    ::unsetenv("TAMBERLY_SCRIPT");
    win::ResetScriptAnswers();
  }
  // Frees any earlier form first, so a test can call this again to model a rerun on the same
  // machine.
  void StartForm(const std::string& commandLine) {
    vcl::FreeAndNil(form_);
    ::setenv("TAMBERLY_COMMAND_LINE", commandLine.c_str(), 1);
    win::TakeCommandLineFromParent();
    form_ = uninstaller::TForm1::Create(nullptr);
  }
  // The answers to the message boxes to come.
  void Script(const std::vector<std::string>& answers) {
    // Writes one "answer X" line per answer, in the order the boxes will come, then points the
    // script variable at the file.
    std::string path = machine_.Root() + "/script.txt";
    std::ofstream out(path);
    for (const std::string& a : answers) out << "answer " << a << "\n";
    ::setenv("TAMBERLY_SCRIPT", path.c_str(), 1);
    win::ResetScriptAnswers();
  }
  std::vector<std::string> Messages() const { return FileLines(machine_.Root() + "/messages.log"); }
  // Makes a file of the machine with the given content.
  std::string MakeFile(const std::string& winPath, const std::string& content = "x") {
    // Parent folders are created first, so any depth of path works.
    vcl::ForceDirectories(vcl::ExtractFileDir(winPath));
    // Binary mode keeps the content's CRLF pairs exactly as given.
    std::ofstream(machine_.Host(winPath), std::ios::binary) << content;
    return winPath;
  }

  TempMachine machine_;
  uninstaller::TForm1* form_ = nullptr;
};

}  // namespace tests
