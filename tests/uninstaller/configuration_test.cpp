/*
 * Tests the uninstaller's configuration steps on a simulated win98 machine: removing BDE aliases,
 * the BDE itself, recorded INI entries, recorded registry keys and ActiveX EXE servers. SetUp
 * registers functions under IDAPI32.DLL's export names and ordinals, and they share the idapi
 * globals. Those functions log each call and keep the aliases in the file named by CONFIGFILE01
 * under the BDE key. Each fixture test writes records under kRecord, calls one form_ step, then
 * checks the registry, files, messages and logged calls. The RegistryRoutines tests call the
 * registry helpers directly on a bare TempMachine.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "support/routines_API.h"
#include "tests/uninstaller/fixture.h"
#include "uninstaller/routines_Registry.h"
#include "vcl/owned.h"
#include "vcl/registry.h"
#include "win/libraries.h"

using tests::kRecord;

namespace {

constexpr int HKLM = support::hkLocalMachine;
const std::string kBDEKey = "\\Software\\Borland\\Database Engine";
const std::string kConfig = "C:\\IDAPI\\IDAPI.CFG";

// Maps a simulated Windows path to its host file system path, so that std streams can open the
// file.
std::string Host(const std::string& winPath) {
  std::string host;
  win::HostPathOf(winPath, host);
  return host;
}

// A stand-in for the BDE's library: it keeps its aliases, one a line, in the
// configuration file named by the BDE's key, and logs every call.
namespace idapi {

// Global state shared by the functions below and reset in each SetUp. calls keeps one text line
// per call, in order. aliases holds the file's lines between InitFn and CfgSave.
std::vector<std::string> calls, aliases;
// A nonzero value makes InitFn return it before reading the file, so no aliases are loaded.
uint16_t initResult = 0;

// Logs e.g. "init 500" for version 500 and a null environment, or adds " env" when one is given.
uint16_t InitFn(uint32_t version, void* environment) {
  calls.push_back("init " + std::to_string(version) + (environment ? " env" : ""));
  if (initResult) return initResult;
  // The file name is read from the registry on each start, so a test that rewrites CONFIGFILE01
  // changes the file used.
  aliases = tests::FileLines(Host(support::RegReadString(HKLM, kBDEKey, "CONFIGFILE01", "")));
  return 0;
}
uint16_t Exit() {
  calls.push_back("exit");
  return 0;
}
uint16_t DeleteAlias(void* database, const char* name) {
  calls.push_back(std::string("delete ") + name + (database ? " db" : ""));
  // std::erase drops every line equal to the name byte for byte, so the name must match the file's
  // own encoding.
  std::erase(aliases, name);
  return 0;
}
// A null fileName is logged as "current" and persistent as its number, giving e.g. "save current
// -1". The whole file is rewritten from aliases in binary mode, so "\n" stays unchanged.
uint16_t CfgSave(void* database, const char* fileName, int persistent) {
  calls.push_back(std::string("save ") + (fileName ? fileName : "current") + " " + std::to_string(persistent) +
                  (database ? " db" : ""));
  std::ofstream out(Host(support::RegReadString(HKLM, kBDEKey, "CONFIGFILE01", "")), std::ios::binary);
  for (const std::string& a : aliases) out << a << "\n";
  return 0;
}

}  // namespace idapi

// Opens the key without creating it. The result is true only when the value exists with the given
// type. The registry object is freed whatever the outcome.
bool ValueIs(const std::string& key, const std::string& name, vcl::TRegDataType type, int root = HKLM) {
  support::TvornRegistry* r = support::TvornRegistry::Create();
  support::SetRootKeyIndex(r, root);
  bool is = r->OpenKey(key, false) && r->ValueExists(name) && r->GetDataType(name) == type;
  r->Free();
  return is;
}

class Configuration : public tests::UninstallerTest {
protected:
  // settings are passed to the base fixture's machine; WithoutBde uses them to add a fault.
  explicit Configuration(const std::vector<tests::MachineSetting>& settings = {})
      : UninstallerTest("win98", settings) {}
  void SetUp() override {
    UninstallerTest::SetUp();
    idapi::calls.clear();
    idapi::aliases.clear();
    idapi::initResult = 0;
    // DeleteAlias and CfgSave are exported by ordinal only (1211 and 400, no name), so the step
    // must find them by ordinal.
    win::RegisterBuiltInModule("IDAPI32.DLL", {win::Export("DbiInitFn", &idapi::InitFn),
                                               win::Export("DbiExit", &idapi::Exit),
                                               win::Export(nullptr, &idapi::DeleteAlias, 1211),
                                               win::Export(nullptr, &idapi::CfgSave, 400)});
    // Written after the base SetUp so that InitFn finds the configuration file's name.
    support::RegWriteString(HKLM, kBDEKey, "CONFIGFILE01", kConfig);
  }
  void TearDown() override {
    // Unregistered so that each test's SetUp registers the module afresh.
    win::UnregisterBuiltInModule("IDAPI32.DLL");
    UninstallerTest::TearDown();
  }
};

TEST_F(Configuration, AliasesAreDeletedByTheirOemNamesAndSavedOnce) {
  // The file holds the OEM bytes, while the records below use the ANSI bytes \xE9 and \xFC. The
  // expected delete calls carry the OEM bytes, so the step converts each record name before
  // deleting it.
  MakeFile(kConfig, "Caf\x82\nKeep\nM\x81nchen\n");  // OEM code page 437
  support::RegWriteString(HKLM, kRecord + "\\Aliases\\Caf\xE9", "Path", "x");
  support::RegWriteString(HKLM, kRecord + "\\Aliases\\M\xFCnchen", "Path", "x");
  form_->RemoveAliases();
  // Deletes come in record order, followed by a single save with no file name and -1, then exit.
  EXPECT_EQ(idapi::calls, (std::vector<std::string>{"init 500", "delete Caf\x82", "delete M\x81nchen",
                                                    "save current -1", "exit"}));
  EXPECT_EQ(tests::FileLines(Host(kConfig)), std::vector<std::string>{"Keep"});
  EXPECT_FALSE(tests::KeyExists(kRecord + "\\Aliases"));
}

// With no alias records the BDE is still started and ended, but nothing is saved.
TEST_F(Configuration, WithoutAliasesTheBdeIsStartedAndEndedButNothingSaved) {
  form_->RemoveAliases();
  EXPECT_EQ(idapi::calls, (std::vector<std::string>{"init 500", "exit"}));
}

TEST_F(Configuration, ABdeThatDoesNotStartLeavesTheAliases) {
  support::RegWriteString(HKLM, kRecord + "\\Aliases\\One", "Path", "x");
  // Any nonzero result counts as a failed start.
  idapi::initResult = 0x2101;
  form_->RemoveAliases();
  EXPECT_EQ(idapi::calls, std::vector<std::string>{"init 500"});  // no exit without a start
  EXPECT_TRUE(tests::KeyExists(kRecord + "\\Aliases\\One"));
}

class WithoutBde : public Configuration {
protected:
  // With this machine setting the test below expects no call into the module, no message and the
  // record kept, even though SetUp registered the module.
  WithoutBde() : Configuration({{"Faults", "MissingModule.IDAPI32.DLL", "1"}}) {}
};

TEST_F(WithoutBde, TheAliasesStepDoesNothing) {
  support::RegWriteString(HKLM, kRecord + "\\Aliases\\One", "Path", "x");
  form_->RemoveAliases();
  EXPECT_TRUE(idapi::calls.empty());
  EXPECT_TRUE(tests::KeyExists(kRecord + "\\Aliases\\One"));
  EXPECT_TRUE(Messages().empty());
}

// The BDE's use count: lowered by the installation's uses, or, when none are left,
// the BDE removed after the question.
TEST_F(Configuration, BdeUseCountIsLoweredOrTheBdeRemovedOnYes) {
  // useText and useDWord write UseCount as a string or as an integer. entries is the record's
  // Entries value. otherBorlandKey adds a sibling key under Borland to show that the parent is
  // kept.
  struct Case {
    const char* what;
    std::optional<std::string> useText;
    std::optional<int> useDWord;
    std::optional<std::string> entries;
    const char* answer;       // nullptr: no question
    const char* leftText;     // UseCount afterwards as text; nullptr: the BDE went
    bool otherBorlandKey;
    bool lowered = false;  // the count was lowered: the record's BDE part goes at once
  };
  // Worked counts: text "5" minus Entries "2" leaves "3". An integer 5 minus 2 is written back as
  // text "3". Entries "2x" counts as 0, so "1" stays "1". An integer 2 minus 2 leaves none, so the
  // question is asked.
  const Case cases[] = {
      {"text count lowered", "5", {}, "2", nullptr, "3", false, true},
      {"double word count rewritten as text", {}, 5, "2", nullptr, "3", false, true},
      {"entries not a number count as none", "1", {}, "2x", nullptr, "1", false, true},
      {"last use, No keeps everything", {}, 2, "2", "No", nullptr, false},
      {"last use, Yes removes the BDE", {}, 2, "2", "Yes", nullptr, false},
      // Without a use count nobody knows whether others use the BDE: it stays, unasked.
      {"unreadable count", "many", {}, "1", nullptr, "many", false},
      {"no count", {}, {}, "1", nullptr, nullptr, false},
      {"last use, Yes keeps the maker's other key", "1", {}, "1", "Yes", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case rebuilds the Borland tree and the record, because the previous case may have
    // removed them.
    support::RegDeleteKeyTree(HKLM, "\\Software\\Borland");
    support::RegWriteString(HKLM, kBDEKey, "CONFIGFILE01", kConfig);
    support::RegWriteString(HKLM, "\\Software\\Borland\\BLW32", "BLAPIPATH", "C:\\IDAPI");
    if (c.otherBorlandKey) support::RegWriteString(HKLM, "\\Software\\Borland\\Other", "x", "y");
    if (c.useText) support::RegWriteString(HKLM, kBDEKey, "UseCount", *c.useText);
    if (c.useDWord) support::RegWriteInteger(HKLM, kBDEKey, "UseCount", *c.useDWord);
    support::RegDeleteKeyTree(HKLM, kRecord + "\\BDE");
    // Ensures the record's BDE key exists in every case, even when no Entries value is written.
    support::RegWriteString(HKLM, kRecord + "\\BDE", "Other", "");
    if (c.entries) support::RegWriteString(HKLM, kRecord + "\\BDE", "Entries", *c.entries);
    MakeFile(kConfig);
    // Deleting the log makes Messages() hold only this case's question.
    std::filesystem::remove(machine_.Root() + "/messages.log");
    // Cleared so that the IndexOf check below sees only what this case queued.
    form_->Directories()->Clear();
    // Supplies the answer to the question; an empty script is used when no question is expected.
    Script(c.answer ? std::vector<std::string>{c.answer} : std::vector<std::string>{});

    form_->RemoveBDE();

    EXPECT_EQ(Messages().size(), c.answer ? 1u : 0u);
    // Only a "Yes" answer removes the BDE; "No" and no question both keep it.
    bool removed = c.answer && std::string(c.answer) == "Yes";
    EXPECT_EQ(tests::KeyExists(kBDEKey), !removed);
    EXPECT_EQ(tests::KeyExists("\\Software\\Borland\\BLW32"), !removed);
    // The Borland parent key goes only with the BDE, and it stays while another key remains under
    // it.
    EXPECT_EQ(tests::KeyExists("\\Software\\Borland"), !removed || c.otherBorlandKey);
    EXPECT_EQ(vcl::FileExists(kConfig), !removed);
    // A removal queues the BLAPIPATH directory, C:\IDAPI, for deletion.
    EXPECT_EQ(form_->Directories()->IndexOf("C:\\IDAPI") >= 0, removed);
    // Gone once the count is lowered, so that a rerun lowers it once; else it goes with
    // the whole record.
    EXPECT_EQ(tests::KeyExists(kRecord + "\\BDE"), !c.lowered);
    if (c.leftText) {
      EXPECT_TRUE(ValueIs(kBDEKey, "UseCount", vcl::rdString));
      EXPECT_EQ(support::RegReadString(HKLM, kBDEKey, "UseCount", ""), c.leftText);
    } else if (!removed && c.useDWord) {
      EXPECT_EQ(support::RegReadInteger(HKLM, kBDEKey, "UseCount", -1), *c.useDWord);
    }
  }
  // The log is deleted at the start of every case, so only the last case's question and answer
  // remain.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Uninstall has determined that the Borland Database Engine is no "
                                                 "longer used by an application. Is it o.k. to delete it?\tYes"});
}

TEST_F(Configuration, WithoutTheBdeKeyNothingIsAsked) {
  // With no BDE key the step asks nothing and does not create the key.
  support::RegDeleteKeyTree(HKLM, "\\Software\\Borland");
  support::RegWriteString(HKLM, kRecord + "\\BDE", "Entries", "1");
  form_->RemoveBDE();
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(tests::KeyExists(kBDEKey));
}

// Each entry becomes an empty string value under Entries\section. Calling it again with the same
// sub adds another section to the same record.
void RecordIniFile(const std::string& sub, const std::string& path, const std::string& section,
                   const std::vector<std::string>& entries) {
  std::string key = kRecord + "\\INIFiles\\" + sub;
  support::RegWriteString(HKLM, key, "FilePath", path);
  for (const std::string& e : entries) support::RegWriteString(HKLM, key + "\\Entries\\" + section, e, "");
}

// Exactly the recorded entries go, by name without regard to case; every other byte
// of the file stays, comments, look-alike names and order included.
TEST_F(Configuration, IniEntriesGoByTheirExactNameAndTheRestStaysByteForByte) {
  // Mixes CRLF and bare LF. "  path = C:\C" must go because names match without case and without
  // spaces. DataPath, the ";Path" comment and [Else]'s Path stay. [Gone] loses its only entry.
  const std::string before =
      "; settings\r\n[Paths]\r\nPath=C:\\A\r\nDataPath=C:\\B\r\n;Path=note\r\nOther=1\r\n  path = C:\\C\r\n"
      "Keep=2\r\n\r\n[Else]\r\nPath=stay\n[Gone]\r\nGone=1\r\n";
  std::string ini = MakeFile("C:\\Prod\\conf\\prod.ini", before);
  // The section is recorded as "paths" in lower case and still matches [Paths].
  RecordIniFile("File1", ini, "paths", {"Path"});
  RecordIniFile("File1", ini, "Gone", {"gone"});
  // An integer entry is skipped, so Other=1 stays in the file.
  support::RegWriteInteger(HKLM, kRecord + "\\INIFiles\\File1\\Entries\\Paths", "Other", 1);  // not text: skipped
  // A record whose FilePath is not text is passed over without stopping the step.
  support::RegWriteInteger(HKLM, kRecord + "\\INIFiles\\Bad", "FilePath", 1);                // not text
  // A recorded file that does not exist is passed over.
  RecordIniFile("Gone", "C:\\Prod\\gone.ini", "Paths", {"Path"});
  form_->RemoveINIEntries();
  // A section left empty goes with its header.
  std::ifstream in(Host(ini), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "; settings\r\n[Paths]\r\nDataPath=C:\\B\r\n;Path=note\r\nOther=1\r\nKeep=2\r\n\r\n[Else]\r\nPath=stay\n");
  // The file still has content, so no directory is queued.
  EXPECT_EQ(form_->Directories()->Count(), 0);
  EXPECT_FALSE(tests::KeyExists(kRecord + "\\INIFiles"));
}

TEST_F(Configuration, AnEmptiedIniFileGoesAndWithItADirectoryLeftEmpty) {
  // Both files become empty and are deleted. Only the alone directory is empty afterwards and is
  // removed; shared keeps other.txt. Both directories are looked up in upper case.
  std::string alone = MakeFile("C:\\Prod\\alone\\a.ini", "[S]\r\nA=1\r\nB=2\r\n");
  std::string shared = MakeFile("C:\\Prod\\shared\\b.ini", "[S]\r\nA=1\r\n");
  MakeFile("C:\\Prod\\shared\\other.txt");
  RecordIniFile("File1", alone, "S", {"A", "B"});
  RecordIniFile("File2", shared, "S", {"a"});
  form_->RemoveINIEntries();
  EXPECT_FALSE(vcl::FileExists(alone));
  EXPECT_FALSE(vcl::DirectoryExists("C:\\Prod\\alone"));
  EXPECT_FALSE(vcl::FileExists(shared));
  EXPECT_TRUE(vcl::DirectoryExists("C:\\Prod\\shared"));
  EXPECT_GE(form_->Directories()->IndexOf("C:\\PROD\\ALONE"), 0);
  EXPECT_GE(form_->Directories()->IndexOf("C:\\PROD\\SHARED"), 0);
}

// Root is stored as an integer root index, and each entry as an empty string value under Entries.
void RecordRegistryKey(const std::string& sub, const std::string& key, int root,
                       const std::vector<std::string>& entries) {
  std::string record = kRecord + "\\RegistryKeys\\" + sub;
  support::RegWriteString(HKLM, record, "Key", key);
  support::RegWriteInteger(HKLM, record, "Root", root);
  for (const std::string& e : entries) support::RegWriteString(HKLM, record + "\\Entries", e, "");
}

TEST_F(Configuration, RegistryRecordsAreHandledDeepestKeyFirst) {
  constexpr int HKCU = support::hkCurrentUser;
  support::RegWriteString(HKCU, "\\Software\\P", "A", "1");
  support::RegWriteString(HKCU, "\\Software\\P\\Sub", "B", "1");
  support::RegWriteString(HKLM, "\\Software\\Q", "X", "1");
  support::RegWriteString(HKLM, "\\Software\\Q", "Y", "1");
  // Listed parent last and written in other case, so that only a sort without case
  // puts the subkey behind its parent.
  RecordRegistryKey("RegistryKey1", "\\Software\\P\\Sub", HKCU, {"B"});
  // Lower-case spelling of the parent of the first record.
  RecordRegistryKey("RegistryKey2", "\\software\\p", HKCU, {"A"});
  // "Gone" does not exist; deleting it is not an error.
  RecordRegistryKey("RegistryKey3", "\\Software\\Q", HKLM, {"X", "Gone"});
  // A missing key must not be created by the step.
  RecordRegistryKey("RegistryKey4", "\\Software\\Missing", HKLM, {"X"});
  // Sub is handled first, so that P is left empty afterwards and removed as well. Q keeps Y, so Q
  // stays.
  EXPECT_TRUE(form_->RemoveRegistryKeys());
  EXPECT_FALSE(tests::KeyExists("\\Software\\P", HKCU));
  EXPECT_FALSE(tests::KeyExists("\\Software\\P\\Sub", HKCU));
  EXPECT_TRUE(ValueIs("\\Software\\Q", "Y", vcl::rdString));
  EXPECT_FALSE(ValueIs("\\Software\\Q", "X", vcl::rdString));
  EXPECT_FALSE(tests::KeyExists("\\Software\\Missing"));
  EXPECT_FALSE(tests::KeyExists(kRecord + "\\RegistryKeys"));
}

TEST_F(Configuration, AnUnusableRegistryRecordMakesTheStepFailWhileOthersAreHandled) {
  // The bad record is written after the good RegistryKey1 in each case.
  std::string bad = kRecord + "\\RegistryKeys\\RegistryKey2";
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"root 9", [&] { RecordRegistryKey("RegistryKey2", "\\Software\\B", 9, {}); }},
      {"root -1", [&] { RecordRegistryKey("RegistryKey2", "\\Software\\B", -1, {}); }},
      {"empty key", [&] { RecordRegistryKey("RegistryKey2", "", 4, {}); }},
      {"no key", [&] { support::RegWriteInteger(HKLM, bad, "Root", 4); }},
      {"no root", [&] { support::RegWriteString(HKLM, bad, "Key", "\\Software\\B"); }},
      {"key not text",
       [&] {
         support::RegWriteInteger(HKLM, bad, "Key", 4);
         support::RegWriteInteger(HKLM, bad, "Root", 4);
       }},
      {"root not a double word",
       [&] {
         support::RegWriteString(HKLM, bad, "Key", "\\Software\\B");
         support::RegWriteString(HKLM, bad, "Root", "4");
       }},
  };
  // Each case returns false, yet the good record's key is still removed and the whole RegistryKeys
  // part deleted, so the next case starts clean.
  for (const auto& [what, makeBad] : cases) {
    SCOPED_TRACE(what);
    support::RegWriteString(HKLM, "\\Software\\Good", "V", "1");
    RecordRegistryKey("RegistryKey1", "\\Software\\Good", HKLM, {"V"});
    makeBad();
    EXPECT_FALSE(form_->RemoveRegistryKeys());
    EXPECT_FALSE(tests::KeyExists("\\Software\\Good"));
    EXPECT_FALSE(tests::KeyExists(kRecord + "\\RegistryKeys"));
  }
  // With no RegistryKeys part left, the step returns true.
  EXPECT_TRUE(form_->RemoveRegistryKeys());  // no record part at all
}

TEST(RegistryRoutines, DeleteValueAndKeyNamesIgnoreMissingKeys) {
  // Uses a bare machine without the Configuration fixture.
  tests::TempMachine machine;
  support::RegWriteString(HKLM, "\\Software\\R\\One", "v", "1");
  support::RegWriteString(HKLM, "\\Software\\R\\Two", "v", "1");
  support::RegWriteString(HKLM, "\\Software\\R", "v", "1");
  vcl::TStringList* names = vcl::TStringList::Create();
  // The stale name shows that GetRegistryKeyNames clears the list before filling it.
  names->Add("stale");
  uninstaller::GetRegistryKeyNames(HKLM, "\\Software\\R", names);
  EXPECT_EQ(names->CommaText(), "One,Two");
  // A missing key leaves the list empty.
  uninstaller::GetRegistryKeyNames(HKLM, "\\Software\\None", names);
  EXPECT_EQ(names->Count(), 0);
  // The key is made read-only; access is restored before the deletions below.
  ASSERT_TRUE(win::SetRegistryKeyRights(win::HKEY_LOCAL_MACHINE, "Software\\R", win::KEY_READ));
  uninstaller::GetRegistryKeyNames(HKLM, "\\Software\\R", names);  // listing needs no write access
  EXPECT_EQ(names->CommaText(), "One,Two");
  ASSERT_TRUE(win::SetRegistryKeyRights(win::HKEY_LOCAL_MACHINE, "Software\\R", win::KEY_ALL_ACCESS));
  names->Free();
  uninstaller::DeleteRegistryValue(HKLM, "\\Software\\R", "v");
  // A missing key is neither created nor reported.
  uninstaller::DeleteRegistryValue(HKLM, "\\Software\\None", "v");
  EXPECT_FALSE(ValueIs("\\Software\\R", "v", vcl::rdString));
  EXPECT_FALSE(tests::KeyExists("\\Software\\None"));
}

// A record's values come whole and in their order, however long a name or a text.
TEST(RegistryRoutines, KeyValuesReadLongNamesAndTextsWhole) {
  tests::TempMachine machine;
  // Name and text lengths are chosen well above short buffers; the test checks that both are read
  // whole.
  const std::string key = "\\Software\\R", longName(700, 'n'), longText(5000, 't');
  support::RegWriteString(HKLM, key, "short", "C:\\a.txt");
  support::RegWriteString(HKLM, key, longName, longText);
  support::RegWriteString(HKLM, key, "empty", "");
  support::RegWriteString(HKLM, key, "last", "C:\\b.txt");
  vcl::Owned<support::TvornRegistry> r(support::TvornRegistry::Create());
  support::SetRootKeyIndex(r.get(), HKLM);
  ASSERT_TRUE(r->OpenKey(key, false));
  // An integer value is written last; it is listed with an empty Text and IsText false.
  r->WriteInteger("number", 7);
  const std::vector<uninstaller::TKeyValue> values = uninstaller::KeyValues(r.get());
  ASSERT_EQ(values.size(), 5u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"short", "C:\\a.txt"}, {longName, longText}, {"empty", ""}, {"last", "C:\\b.txt"}, {"number", ""}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(values[i].Name, expected[i].first) << i;
    EXPECT_EQ(values[i].Text, expected[i].second) << i;
    // Only the first four values are strings.
    EXPECT_EQ(values[i].IsText, i < 4) << i;
  }
}

// An EXE server is started hidden with "/UNREGSERVER", its path quoted.
// The step waits for the server to end, so that its file can be deleted.
TEST_F(Configuration, ExeServerIsStartedHiddenToUnregisterAndWaitedFor) {
  // The script sleeps 0.2 s and then writes its arguments to a marker file. The marker shows the
  // arguments, and the file being deleted shows that the step waited for the script to end.
  std::string server = MakeFile("C:\\Prod\\My Server.exe",
                                "#!/bin/sh\n"
                                "sleep 0.2\n"
                                "echo \"$@\" > \"$TAMBERLY_MACHINE/marker\"\n");
  ::chmod(Host(server).c_str(), 0755);
  // The ActiveX record's value is the server path followed by ";1".
  support::RegWriteString(HKLM, kRecord + "\\ActiveX", "File1", server + ";1");
  // The single question is answered Yes.
  Script({"Yes"});
  form_->RemoveActiveX();
  std::string marker = machine_.Root() + "/marker";
  EXPECT_EQ(tests::FileLines(marker), std::vector<std::string>{"/UNREGSERVER"});
  EXPECT_FALSE(vcl::FileExists(server));
  // No WININIT.INI means the deletion was not put off until a restart.
  EXPECT_FALSE(vcl::FileExists("C:\\WINDOWS\\WININIT.INI"));
  // Each start.log line begins with the show mode, a tab and then the command line.
  std::vector<std::string> starts = tests::FileLines(machine_.Root() + "/start.log");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].substr(0, 7), "hidden\t");
  EXPECT_NE(starts[0].find("\t\"C:\\Prod\\My Server.exe\" /UNREGSERVER"), std::string::npos) << starts[0];
  EXPECT_EQ(Messages().size(), 1u);  // no count: asked about
}

// A server that does not end in time still holds its file: it goes at the restart.
TEST_F(Configuration, ExeServerThatDoesNotEndIsDeletedAtTheRestart) {
  // The script loops up to 400 times 0.05 s, about 20 s, until the release file appears, so it
  // outlasts the short timeout.
  std::string server = MakeFile("C:\\Prod\\srv.exe",
                                "#!/bin/sh\n"
                                "for i in $(seq 400); do [ -e \"$TAMBERLY_MACHINE/release\" ] && exit 0; sleep 0.05; done\n");
  ::chmod(Host(server).c_str(), 0755);
  support::RegWriteString(HKLM, kRecord + "\\ActiveX", "File1", server + ";1");
  // A shared count of 1 is recorded for the server.
  support::RegWriteInteger(HKLM, tests::kSharedDLLs, server, 1);
  Script({"Yes"});
  // A short timeout, so the step stops waiting while the script still runs.
  form_->LocalServerTimeout = 100;
  form_->RemoveActiveX();
  // Created after the step so that the script ends and does not outlive the test.
  std::ofstream(machine_.Root() + "/release") << "";
  EXPECT_TRUE(vcl::FileExists(server));
  // A [RENAME] line with Nul= and the server's short path schedules its deletion at the restart.
  EXPECT_EQ(tests::FileLines(machine_.Host("C:\\WINDOWS\\WININIT.INI")),
            (std::vector<std::string>{"[RENAME]", "Nul=" + support::ShortPathOf(server)}));
  EXPECT_EQ(support::RegReadInteger(HKLM, tests::kSharedDLLs, server, -1), -1);  // scheduled: its count went
}

}  // namespace
