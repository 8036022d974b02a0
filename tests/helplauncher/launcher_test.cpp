/*
 * Tests the help launcher end to end on a temporary machine. Each run sets a command line, runs
 * the launcher's form in a fresh application, and compares the help engine's log with what the
 * arguments should produce; that log holds one tab-separated line per request. Refused topic ids
 * are checked through the message log instead. Further tests check the stored form, the HELP_QUIT
 * an application with a help file sends as it ends, a viewer named in the profile, and the built
 * program run as a real process.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "helplauncher/Unit1.h"
#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "tests/common/temp_machine.h"
#include "tests/common/wait_for.h"
#include "vcl/application.h"
#include "win/help_engine.h"
#include "win/machine.h"
#include "win/paths.h"
#include "win/processes.h"
#include "win/system_info.h"

using helplauncher::TForm1;

namespace {

// A file that was never written gives an empty list, which is how the cases that expect no request
// pass.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The program's command line as the machine's process start passes it.
void SetCommandLine(const std::string& commandLine) {
  ::setenv("TAMBERLY_COMMAND_LINE", commandLine.c_str(), 1);
  win::TakeCommandLineFromParent();
}

// Runs the launcher's program block with the given arguments in a fresh application
// and ends it as the program ends, so that a HELP_QUIT would show in the log.
std::vector<std::string> RunLauncher(const tests::TempMachine& machine, const std::string& arguments) {
  // The first word stands for the program's own name, so the arguments under test start at the
  // second word.
  SetCommandLine("C:\\Morrow.exe " + arguments);
  // Each run gets its own application, so nothing from an earlier run or test carries into this
  // one.
  vcl::FreeAndNil(vcl::Application);
  vcl::Application = vcl::TApplication::Create(nullptr);
  vcl::Application->Initialize();
  vcl::Application->SetTitle("Quinterel");
  vcl::Application->CreateForm(helplauncher::Form1);
  // Run returns when the launcher ends the program, which the check below confirms.
  vcl::Application->Run();
  EXPECT_TRUE(vcl::Application->Terminated());
  vcl::FreeAndNil(vcl::Application);
  // A fresh application is left in place, so vcl::Application is never null after a run.
  vcl::Application = vcl::TApplication::Create(nullptr);
  return Lines(machine.Root() + "/help.log");
}

// Longer than the 255 characters a macro can hold: JumpID("","  takes 11 of them, so the log keeps
// 255 - 11 = 244 of the 300 letters and neither closing quote nor bracket.
const std::string kLongTopic(300, 't');

// One command line and the help log it must leave. Each entry in requests is one log line of
// command, help file, data and owner, separated by tabs.
struct CommandLineCase {
  const char* name;
  std::string arguments;
  std::vector<std::string> requests;
};

// The case's name in test names, in place of its raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class LauncherCommandLine : public testing::TestWithParam<CommandLineCase> {};

// The expected logs hold no HELP_QUIT although RunLauncher frees the application, so the launcher
// leaves the help open.
TEST_P(LauncherCommandLine, AsksTheHelpEngineAndNeverClosesIt) {
  tests::TempMachine machine;
  EXPECT_EQ(RunLauncher(machine, GetParam().arguments), GetParam().requests);
}

// hlpindex in lower case opens the finder alone. Any other first word, even HLPINDEX, is a topic
// jumped to after the contents, and only the word after the file counts. A file alone, or nothing,
// asks for nothing. Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherCommandLine,
    testing::Values(
        CommandLineCase{"Index", "\"C:\\Help Files\\prod.hlp\" hlpindex",
                        {"HELP_FINDER\tC:\\Help Files\\prod.hlp\t0\towner Quinterel"}},
        CommandLineCase{"IndexInCapitalsIsATopic", "C:\\prod.hlp HLPINDEX",
                        {"HELP_CONTENTS\tC:\\prod.hlp\t0\towner Quinterel",
                         "HELP_COMMAND\tC:\\prod.hlp\tJumpID(\"\",\"HLPINDEX\")\towner Quinterel"}},
        CommandLineCase{"ExtraParametersIgnored", "C:\\prod.hlp setup_topic hlpindex more",
                        {"HELP_CONTENTS\tC:\\prod.hlp\t0\towner Quinterel",
                         "HELP_COMMAND\tC:\\prod.hlp\tJumpID(\"\",\"setup_topic\")\towner Quinterel"}},
        CommandLineCase{"PlainTopicCharacters", "C:\\prod.hlp Setup-Topic_2.1",
                        {"HELP_CONTENTS\tC:\\prod.hlp\t0\towner Quinterel",
                         "HELP_COMMAND\tC:\\prod.hlp\tJumpID(\"\",\"Setup-Topic_2.1\")\towner Quinterel"}},
        CommandLineCase{"LongTopicCutAt255", "C:\\prod.hlp " + kLongTopic,
                        {"HELP_CONTENTS\tC:\\prod.hlp\t0\towner Quinterel",
                         "HELP_COMMAND\tC:\\prod.hlp\tJumpID(\"\",\"" + kLongTopic.substr(0, 255 - 11) + "\towner Quinterel"}},
        CommandLineCase{"HelpFileOnly", "C:\\prod.hlp", {}},
        CommandLineCase{"NoParameters", "", {}}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

// An id that is not plain could close the jump and run macros of its own.
TEST(Launcher, TopicIdsThatAreNotPlainAreRefused) {
  // An id that closes the macro's quotes to add a call of its own, one holding a format directive,
  // and one in quotes with bytes above ASCII.
  for (const char* topic : {"x\"),ExecProgram(\"calc\",0),JumpID(\"\",\"y", "100%s", "\"\xE9t\xE9\""}) {
    SCOPED_TRACE(topic);
    tests::TempMachine machine;
    // The id as the program's own command-line split yields it, which is the text the message is
    // expected to quote.
    std::string id = win::SplitCommandLine(std::string("C:\\Morrow.exe ") + topic).at(1);
    // Nothing reaches the help engine; one message is logged instead, followed by OK.
    EXPECT_EQ(RunLauncher(machine, std::string("C:\\prod.hlp ") + topic), std::vector<std::string>{});
    // The log holds the message in UTF-8.
    EXPECT_EQ(Lines(machine.Root() + "/messages.log"),
              std::vector<std::string>{rtl::ToUtf8("\"" + id + "\" is not a help topic id", rtl::GetACP()) + "\tOK"});
  }
}

TEST(Launcher, ContentsFailingSkipsTheJump) {
  // A fault switch makes the help call fail. The log marks it failed, and the jump is never asked
  // for.
  tests::TempMachine machine("win98", {{"Faults", "WinHelp", "1"}});
  EXPECT_EQ(RunLauncher(machine, "C:\\prod.hlp topic"),
            std::vector<std::string>{"HELP_CONTENTS\tC:\\prod.hlp\t0\towner Quinterel\tfailed"});
}

TEST(Launcher, FormIsStoredAsABorderlessStripAndShrinksOnCreation) {
  tests::TempMachine machine;
  // Created directly, without an application run, to read the properties the form was stored with.
  TForm1* form = TForm1::Create(nullptr);
  EXPECT_EQ(form->Caption(), "Quinterel");
  EXPECT_EQ(form->BorderStyle(), vcl::bsNone);
  EXPECT_TRUE(form->BorderIcons.Empty());
  EXPECT_EQ(form->Position, vcl::poDefault);
  EXPECT_EQ(form->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(form->Font()->Height(), -11);
  // Both sizes read zero once creation is done, whatever size the stored form had.
  EXPECT_EQ(form->Width(), 0);
  EXPECT_EQ(form->Height(), 0);
  form->Free();
}

TEST(HelpEngine, ApplicationEndingWithAHelpFileClosesTheHelp) {
  tests::TempMachine machine;
  vcl::TApplication* application = vcl::TApplication::Create(nullptr);
  // Setting a help file is what makes freeing the application send HELP_QUIT. The line carries no
  // owner field, unlike the launcher's requests.
  application->SetHelpFile("C:\\prod.hlp");
  application->Free();
  EXPECT_EQ(Lines(machine.Root() + "/help.log"), std::vector<std::string>{"HELP_QUIT\tC:\\prod.hlp\t0"});
}

// A viewer named in the profile is started with each request, its arguments quoted so
// that a macro with blanks and quotes stays one argument; one that cannot be started
// makes the request fail.
TEST(HelpEngine, StartsTheProfilesViewer) {
  tests::TempMachine machine("win98", {{"Help", "Viewer", "C:\\viewer.sh"}});
  std::string viewer = machine.Host("C:\\") + "/viewer.sh";
  // The script writes its argument count and third argument to a temporary file, then renames it,
  // so the wait below never sees a half-written file.
  std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$3\" > \"$TAMBERLY_MACHINE/viewer.tmp\"\n"
                           "mv \"$TAMBERLY_MACHINE/viewer.tmp\" \"$TAMBERLY_MACHINE/viewer.txt\"\n";
  ::chmod(viewer.c_str(), 0755);
  // The tab and the blank inside the macro test how the viewer's command line is quoted.
  const char macro[] = "JumpID(\"\",\"a\tb\") x";
  EXPECT_TRUE(win::WinHelp(nullptr, "C:\\prod.hlp", win::HELP_COMMAND, reinterpret_cast<uintptr_t>(macro)));
  EXPECT_TRUE(win::WinHelp(nullptr, "C:\\prod.hlp", win::HELP_QUIT, 0));
  // The help log writes the macro's tab as #9, so its own tab-separated fields stay intact.
  EXPECT_EQ(Lines(machine.Root() + "/help.log"),
            (std::vector<std::string>{"HELP_COMMAND\tC:\\prod.hlp\tJumpID(\"\",\"a#9b\") x", "HELP_QUIT\tC:\\prod.hlp\t0"}));
  std::vector<std::string> starts = Lines(machine.Root() + "/start.log");
  ASSERT_EQ(starts.size(), 1u);  // HELP_QUIT starts nothing
  // Each quote inside the quoted macro is doubled in the start log's command line.
  EXPECT_NE(starts[0].find("\"C:\\viewer.sh\" HELP_COMMAND \"C:\\prod.hlp\" \"JumpID(\"\"\"\",\"\"a\tb\"\") x\""),
            std::string::npos)
      << starts[0];
  std::string arguments = machine.Root() + "/viewer.txt";  // the viewer runs on its own
  // Waits up to twenty seconds, since the viewer is not waited for.
  EXPECT_TRUE(tests::WaitFor([&] { return std::filesystem::exists(arguments); }, std::chrono::seconds(20)));
  // A count of 3 shows the macro reached the viewer as one argument, with its tab and blank
  // included.
  EXPECT_EQ(Lines(arguments), (std::vector<std::string>{"3", "JumpID(,a\tb) x"}));
}

TEST(HelpEngine, FailsWhenTheViewerDoesNotStart) {
  tests::TempMachine machine("win98", {{"Help", "Viewer", "C:\\missing.exe"}});
  EXPECT_FALSE(win::WinHelp(nullptr, "C:\\prod.hlp", win::HELP_FINDER, 0));
  // A viewer that cannot start fails the request, and its log line gets a trailing failed field.
  EXPECT_EQ(Lines(machine.Root() + "/help.log"), std::vector<std::string>{"HELP_FINDER\tC:\\prod.hlp\t0\tfailed"});
}

// The real program, started inside the machine, opens the topic and ends.
TEST(LauncherProgram, OpensTheTopicAndEnds) {
  tests::TempMachine machine;
  // The built program's host path is turned into the machine's Windows path and quoted, so a blank
  // in it keeps it one word.
  std::string commandLine = "\"" + win::WindowsPathOfHost(MORROW_PROGRAM) + "\" C:\\prod.hlp intro";
  // The size field is set to the structure's size; the rest starts zeroed.
  win::STARTUPINFO startup{sizeof(win::STARTUPINFO), 0, 0};
  win::PROCESS_INFORMATION info{};
  ASSERT_TRUE(win::CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, win::FALSE, 0, nullptr, nullptr,
                                 &startup, &info));
  // Waits at most 60 seconds for the program to end on its own.
  ASSERT_EQ(win::WaitForSingleObject(info.hProcess, 60000), win::WAIT_OBJECT_0);
  // Starts at 1, so a value left unwritten would not pass as exit code 0.
  win::DWORD exitCode = 1;
  EXPECT_TRUE(win::GetExitCodeProcess(info.hProcess, &exitCode));
  EXPECT_EQ(exitCode, 0u);
  win::CloseHandle(info.hThread);
  win::CloseHandle(info.hProcess);
  EXPECT_EQ(Lines(machine.Root() + "/help.log"),
            (std::vector<std::string>{"HELP_CONTENTS\tC:\\prod.hlp\t0\towner Quinterel",
                                      "HELP_COMMAND\tC:\\prod.hlp\tJumpID(\"\",\"intro\")\towner Quinterel"}));
}

}  // namespace
