// The sample installation's machine: the sample product's files and KelboProj with
// its BUILD.INF on a maker's machine (tests/e2e/maker_machine.h).
#pragma once
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/routines_Registry.h"
#include "tests/e2e/maker_machine.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/restart.h"

namespace tests {

namespace fs = std::filesystem;

inline const std::string kSampleRecordKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kelbonar 2000 Demo";

inline std::vector<std::string> SampleFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(SAMPLE_FILES_DIR))
    if (entry.path().filename() != "theme.bmp") names.push_back(entry.path().filename().string());
  return names;
}

// Pressed through the whole wizard with the default answers.
inline const char* const kDefaultAnswers =
    "click WelcomeForm.ProceedBtn\nclick LicenseForm.ProceedBtn\nclick SelectDestinationForm.ProceedBtn\n"
    "click SelectFolderForm.ProceedBtn\nclick GoodInstallForm.FinishBtn\n";

class SampleMachine : public MakerMachine {
protected:
  explicit SampleMachine(const std::string& profile = "win98", const std::vector<MachineSetting>& settings = {})
      : MakerMachine({"C:\\Kelbonar\\Demo", "C:\\Kelbonar\\Dev\\KelboProj.exe", "C:\\Kelbonar\\Dist"}, profile,
                     settings) {}
  void SetUp() override { PlaceProduct(SAMPLE_FILES_DIR, SampleFiles(), KELBOPROJ_PROGRAM); }

  // The Windows path of the program started last (the start log's second field).
  std::string LastProgramStarted() {
    std::istringstream log(HostText(machine_.Root() + "/start.log"));
    std::string last;
    for (std::string line; std::getline(log, line);)
      if (line.find("KelboProj.exe") != std::string::npos) last = line.substr(line.find('\t') + 1);
    return last.substr(0, last.find('\t'));
  }
  // setup.exe through the machine with the script, up to the restart that the
  // installation program asks for; true once that program has ended.
  bool InstallUntilRestart(const std::string& script) {
    return Start(script) &&
           WaitFor(
               [&] {
                 win::CloseMachine();
                 return win::RebootRequested();
               },
               kRunDeadline) &&
           WaitFor([&] { return !Running(LastProgramStarted()); }, kRunDeadline);
  }
  // A running program's own file is in use.
  bool Running(const std::string& program) {
    win::HANDLE file = win::CreateFile(program.c_str(), win::GENERIC_READ, 0, nullptr, win::OPEN_EXISTING, 0, nullptr);
    if (file == win::INVALID_HANDLE_VALUE) return true;
    win::CloseHandle(file);
    return false;
  }
  // The loader's temporary copies of the installation program.
  int TemporaryCopies() { return LoaderCopies(Host("C:\\WINDOWS\\TEMP")); }
  std::string Record(const std::string& subkey, const std::string& ident) {
    return support::RegReadString(support::hkLocalMachine, kSampleRecordKey + subkey, ident, "<none>");
  }
};

}  // namespace tests
