// A maker's mistakes that would build and install without a word are refused by
// build mode: the template product, changed one way a row, built with -b through the
// machine. A refusal names the component and what is wrong, on standard error and in
// the machine's message record, exits 1 and writes nothing.
#include "tests/e2e/maker_machine.h"

namespace {

using tests::HostText;

namespace fs = std::filesystem;

// The template's definition lies one folder above its files.
const std::string kTemplateDefinition = std::string(TEMPLATE_FILES_DIR) + "/../Product.dfm";

// The template's definition with each pair's first text replaced by its second.
std::string Changed(const std::vector<std::pair<std::string, std::string>>& changes) {
  // Each text is replaced at its first occurrence only, in the given order, so a later pair sees
  // the earlier changes. A text that is not found fails the test, but the other pairs are still
  // applied.
  std::string text = HostText(kTemplateDefinition);
  for (const auto& [from, to] : changes) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  // Counts occurrences that do not overlap, since each search resumes after the end of the last
  // match.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class BuildRefusals : public tests::MakerMachine {
protected:
  BuildRefusals() : MakerMachine({"C:\\Zephyr\\Files", "C:\\Zephyr\\Dev\\ZephyrSetup.exe", "C:\\Zephyr\\Dist"}) {}
  // Every test starts from the template's two files and the defined setup program placed on the
  // machine.
  void SetUp() override { PlaceProduct(TEMPLATE_FILES_DIR, {"Notes.exe", "Readme.txt"}, DEFINED_SETUP_PROGRAM); }
  void TearDown() override {
    ::unsetenv("TEST_SETUP_DEFINITION");
    MakerMachine::TearDown();
  }

  // The build (or another switch) of the definition, headless as on a build host: its
  // exit status and output.
  int Run(const std::string& definition, const std::string& switchText, std::string* output) {
    ::setenv("TEST_SETUP_DEFINITION", files_.Write("definition.txt", definition).c_str(), 1);
    // The record is removed first, so Messages() shows only what this run wrote.
    fs::remove(machine_.Root() + "/messages.log");
    ::setenv("TAMBERLY_HEADLESS", "1", 1);
    // Headless mode makes the program report on standard error and in the record, as on a build
    // host, rather than in a window.
    const int status = Machine("run '" + layout_.program + "' " + switchText, "", output);
    ::setenv("TAMBERLY_HEADLESS", "0", 1);  // the test program's own display again
    return status;
  }
};

TEST_F(BuildRefusals, EachMistakeIsRefusedNamingItsComponentAndNothingIsWritten) {
  const std::string noDriver =
      "The definition has no TInstall component, so there is no distribution to build (-b) or transfer (-f)";
  struct Case {
    const char* what;
    std::string definition, switchText, message;
  } cases[] = {
      {"only a licence page", "object Instalator: TInstalator\n  object Page: TLicenseDlg\n  end\nend\n", "-b",
       noDriver},
      {"only the main form", "object Instalator: TInstalator\nend\n", "-f", noDriver},
      {"two files on one destination",
       Changed({{"DestName = 'Readme.txt'", "DestName = 'NOTES.exe'"}}), "-b",
       "The install files NotesProgram and NotesReadme are both installed as "
       "C:\\Program Files\\Zephyr Notes\\NOTES.exe"},
      {"a custom install type meets every other",
       Changed({{"DestName = 'Readme.txt'", "DestName = 'Notes.exe'\n    InstallTypes = [itCustom]"}}), "-b",
       "The install files NotesProgram and NotesReadme are both installed as "
       "C:\\Program Files\\Zephyr Notes\\Notes.exe"},
      {"a relative DestDir",
       Changed({{"DestDirType = psMainInstall", "DestDirType = psMainInstall\n    DestDir = 'Help'"}}), "-b",
       "ProgramFiles: DestDir 'Help' is relative to its DestDirType and must begin with a backslash"},
      {"a relative ArchiveFile",
       Changed({{"    ArchiveFileType = psContainerArchiveFile\n    Container = ProgramFiles\n"
                 "    DestDirType = psContainerDestDir\n    DestName = 'Notes.exe'",
                 "    ArchiveFile = 'notes.1'\n    ArchiveFileType = psInstallSource\n    Container = ProgramFiles\n"
                 "    DestDirType = psContainerDestDir\n    DestName = 'Notes.exe'"}}),
       "-b", "NotesProgram: ArchiveFile 'notes.1' is relative to its ArchiveFileType and must begin with a backslash"},
      {"a relative ObjectLocation",
       Changed({{"ObjectLink = NotesProgram\n    ObjectLocationType = psObjectLink",
                 "ObjectLocation = 'Notes.exe'\n    ObjectLocationType = psMainInstall"}}),
       "-b",
       "NotesShortcut: ObjectLocation 'Notes.exe' is relative to its ObjectLocationType and must begin with a "
       "backslash"},
      {"two files sharing a unique id", Changed({{"UniqueID = 2", "UniqueID = 1"}}), "-b",
       "The install files NotesProgram and NotesReadme share the unique id 1"},
      {"a shortcut name nothing opens", Changed({{"LinkName = 'Zephyr Notes.LNK'", "LinkName = 'Zephyr Notes'"}}),
       "-b", "NotesShortcut: the LinkName 'Zephyr Notes' must end in .LNK or .URL"},
  };
  // Each case must exit 1, print its message exactly once, leave the message followed by "\tOK" as
  // the record's only entry, and create no distribution folder. In the first collision case the
  // template's 'Notes.exe' and the changed 'NOTES.exe' differ only in case and must still be
  // refused. In the second, a file limited to itCustom still collides, because a custom install
  // meets every other type.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string output;
    EXPECT_EQ(Run(c.definition, c.switchText, &output), 1) << output;
    EXPECT_EQ(Occurrences(output, c.message + "\n"), 1u) << output;
    EXPECT_EQ(Messages(), c.message + "\tOK\n");
    EXPECT_FALSE(fs::exists(Host(layout_.distribution)));
  }
}

TEST_F(BuildRefusals, WhatIsNotAMistakeBuildsAndSaysWhereSetupExeIs) {
  // These cases mirror the refusals. The template itself must pass, and two files may share one
  // destination when their install types, itFull and itCompact, never meet.
  struct Case {
    const char* what;
    std::string definition;
  } cases[] = {
      {"the template", Changed({})},
      {"one destination for install types that never meet",
       Changed({{"DestName = 'Notes.exe'", "DestName = 'Notes.exe'\n    InstallTypes = [itFull]"},
                {"DestName = 'Readme.txt'", "DestName = 'Notes.exe'\n    InstallTypes = [itCompact]"}})},
      // A full path has no specifier; an extension is compared without case.
      {"an internet shortcut at a full address",
       Changed({{"LinkName = 'Zephyr Notes.LNK'\n    ObjectLink = NotesProgram\n    ObjectLocationType = psObjectLink",
                 "LinkName = 'Zephyr on the web.url'\n    ObjectLocation = 'http://zephyr.example/'"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string output;
    EXPECT_EQ(Run(c.definition, "-b", &output), 0) << output;
    // The only output is the path of the written setup.exe, and the record stays empty.
    EXPECT_EQ(output, "C:\\Zephyr\\Dist\\setup.exe written\n");
    EXPECT_EQ(Messages(), "");
    // The built setup program must exist on the host.
    EXPECT_TRUE(fs::exists(Host(layout_.Setup())));
  }
}

}  // namespace
