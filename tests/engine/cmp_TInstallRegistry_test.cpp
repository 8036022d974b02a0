/*
 * Checks how a registry component writes its entries and records them for uninstall. Process
 * writes each entry under RootKey and the key path, then adds the key, the root and the written
 * entries as a numbered subkey under kRecord. The tests also cover what stops a write: Include,
 * install types, the container's Processed flag and the OnBeforeWriteEntry handler. They cover how
 * key paths come from the driver's information, and which errors entries and keys raise.
 * RegistryTest::Component builds one running driver on first use and attaches every later
 * component to it. Loaded must run after SetKey so that the entries have their owner.
 */
#include "engine/cmp_TInstallRegistry.h"

#include "engine/cmp_TPathSpecifier.h"
#include "rtl/strings.h"
#include "tests/engine/engine_fixture.h"
#include "win/registry.h"

namespace {

using namespace engine;
using support::RegReadInteger;
using support::RegReadString;
using tests::EngineTest;

// The uninstall record of the product named "Product", under which every component here lists its
// keys.
const AnsiString kRecord = AnsiString(kUninstallKey) + "Product\\RegistryKeys";

// Fixture helpers that attach registry components to a shared running driver and read values back.
class RegistryTest : public EngineTest {
protected:
  // A registry component in a driver that is running its install.
  TInstallRegistry* Component(const AnsiString& name, const AnsiString& key,
                              support::TRootKeys root = support::hkCurrentUser) {
    // Only the first call makes a driver. Later calls reuse TheInstall, so several components
    // share one run and one record count.
    if (!TheInstall) {
      TCustomInstall* driver = Driver();
      driver->Installing = true;
      // Processed is set because a container that is not processed keeps its members from writing,
      // as the gate test shows.
      driver->Processed = true;
    }
    TInstallRegistry* reg = TInstallRegistry::Create(Form);
    reg->SetName(name);
    reg->SetContainer(TheInstall);
    reg->RootKey = root;
    reg->SetKey(key);
    reg->Loaded();  // the entries get their owner
    return reg;
  }
  // Entries added after Loaded are given their owner here, so a path specifier set on them is
  // checked against this component.
  TRegistryEntry* AddEntry(TInstallRegistry* reg, const AnsiString& ident) {
    TRegistryEntry* entry = reg->Entries()->Add();
    entry->SetOwner(reg);
    entry->Ident = ident;
    return entry;
  }
  static AnsiString Text(int root, const AnsiString& key, const AnsiString& ident) {
    return RegReadString(root, key, ident, "<none>");
  }
};

// One entry of each kind is written: a path, text with and without a specifier, an integer, and
// two booleans. The test then checks both the written values and the record's copy of them.
TEST_F(RegistryTest, ProcessWritesEachTypeAndListsItInTheRecord) {
  TInstallRegistry* reg = Component("Settings", "\\Software\\Example\\");
  AddEntry(reg, "iDir")->SetPathSpecifier(StandardSpecifier<TpsMainInstall>());
  TRegistryEntry* percent = AddEntry(reg, "Share");
  percent->SetPathSpecifier(StandardSpecifier<TpsMainInstall>());
  percent->SetText("100%%");
  AddEntry(reg, "Plain")->SetText("100%%");
  TRegistryEntry* count = AddEntry(reg, "Count");
  count->SetText("shown in the record");
  count->SetInteger(-7);
  AddEntry(reg, "On")->SetBoolean(true);
  AddEntry(reg, "Off")->SetBoolean(false);
  EXPECT_EQ(count->EntryType, retInteger);  // the last value set decides

  // This broadcast is the driver's registry pass. It reaches Settings because Settings is a member
  // of TheInstall.
  TheInstall->Broadcast(TheInstall, evProcessRegistry, nullptr);

  // The trailing backslash given to SetKey is gone from both the written key and the recorded one.
  const AnsiString key = "\\Software\\Example";
  EXPECT_EQ(Text(support::hkCurrentUser, key, "iDir"), "C:\\Program Files\\MyApplication");
  // With a path specifier the text is expanded, so "%%" becomes "%". The plain entry keeps "100%%"
  // as given.
  EXPECT_EQ(Text(support::hkCurrentUser, key, "Share"), "100%");
  EXPECT_EQ(Text(support::hkCurrentUser, key, "Plain"), "100%%");
  EXPECT_EQ(RegReadInteger(support::hkCurrentUser, key, "Count", 0), -7);
  // Booleans are written as integers: true as 1 and false as 0.
  EXPECT_EQ(RegReadInteger(support::hkCurrentUser, key, "On", -1), 1);
  EXPECT_EQ(RegReadInteger(support::hkCurrentUser, key, "Off", -1), 0);
  EXPECT_EQ(Text(support::hkCurrentUser, key, "Count"), "<none>");  // a REG_DWORD, not text

  // One component wrote one key, so the record's count is "1".
  EXPECT_EQ(Text(support::hkLocalMachine, kRecord, "Entries"), "1");
  const AnsiString record = kRecord + "\\RegistryKey1";
  EXPECT_EQ(Text(support::hkLocalMachine, record, "Key"), key);
  EXPECT_EQ(RegReadInteger(support::hkLocalMachine, record, "Root", -1), support::hkCurrentUser);
  EXPECT_EQ(Text(support::hkLocalMachine, record + "\\Entries", "iDir"), "C:\\Program Files\\MyApplication");
  // The record holds each entry's Text, even for the integer entry written as -7.
  EXPECT_EQ(Text(support::hkLocalMachine, record + "\\Entries", "Count"), "shown in the record");
  // The false boolean is recorded as an empty string.
  EXPECT_EQ(Text(support::hkLocalMachine, record + "\\Entries", "Off"), "");
}

// Each case closes one gate. Neither the value nor any record may appear.
TEST_F(RegistryTest, IncludeInstallTypesAndContainerGateTheWrite) {
  struct Case {
    const char* what;
    void (*prepare)(TInstallRegistry*);
  };
  const Case cases[] = {
      {"excluded", [](TInstallRegistry* r) { r->Include = false; }},
      {"other install type",
       [](TInstallRegistry* r) {
         r->SetInstallTypes(TInstallTypeSet{itCompact});
         // itFull is not in the component's set {itCompact}, so the component is skipped.
         r->CurrentInstallType = itFull;
       }},
      {"container not processed", [](TInstallRegistry*) { TheInstall->Processed = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TInstallRegistry* reg = Component("Gated", "\\Software\\Gated");
    AddEntry(reg, "Value")->SetText("x");
    c.prepare(reg);
    reg->Process();
    EXPECT_EQ(Text(support::hkCurrentUser, "\\Software\\Gated", "Value"), "<none>");
    EXPECT_EQ(Text(support::hkLocalMachine, kRecord, "Entries"), "<none>");
    // Freeing both ends the round. The next Component call then builds a fresh driver with
    // Processed true, so each case closes only its own gate.
    vcl::Free(reg);
    vcl::Free(TheInstall);
  }
}

// The handler is asked once for each entry, in collection order. Setting proceed to false keeps
// that entry out of both the key and the record.
TEST_F(RegistryTest, AnEntryThatBeforeWriteEntrySkipsIsNeitherWrittenNorRecorded) {
  TInstallRegistry* reg = Component("Settings", "\\Software\\Skip");
  AddEntry(reg, "Kept")->SetText("a");
  AddEntry(reg, "Skipped")->SetText("b");
  std::vector<std::string> asked;
  reg->OnBeforeWriteEntry = [&](TCustomInstallRegistry* sender, TRegistryEntry* entry, bool& proceed) {
    EXPECT_EQ(sender, reg);
    asked.push_back(entry->Ident);
    proceed = entry->Ident != "Skipped";
  };
  reg->Process();
  EXPECT_EQ(asked, (std::vector<std::string>{"Kept", "Skipped"}));
  EXPECT_EQ(Text(support::hkCurrentUser, "\\Software\\Skip", "Kept"), "a");
  EXPECT_EQ(Text(support::hkCurrentUser, "\\Software\\Skip", "Skipped"), "<none>");
  EXPECT_EQ(Text(support::hkLocalMachine, kRecord + "\\RegistryKey1\\Entries", "Kept"), "a");
  EXPECT_EQ(Text(support::hkLocalMachine, kRecord + "\\RegistryKey1\\Entries", "Skipped"), "<none>");
}

// New record subkeys are numbered after the stored count. With "3" stored, the two components get
// RegistryKey4 and RegistryKey5, and the count becomes "5".
TEST_F(RegistryTest, RecordSubkeysContinueAfterTheExistingCount) {
  support::RegWriteString(support::hkLocalMachine, kRecord, "Entries", "3");
  Component("First", "\\Software\\One")->Process();
  Component("Second", "\\Software\\Two", support::hkLocalMachine)->Process();
  EXPECT_EQ(Text(support::hkLocalMachine, kRecord, "Entries"), "5");
  EXPECT_EQ(Text(support::hkLocalMachine, kRecord + "\\RegistryKey4", "Key"), "\\Software\\One");
  EXPECT_EQ(Text(support::hkLocalMachine, kRecord + "\\RegistryKey5", "Key"), "\\Software\\Two");
  // The second component's hkLocalMachine root is recorded as it was chosen.
  EXPECT_EQ(RegReadInteger(support::hkLocalMachine, kRecord + "\\RegistryKey5", "Root", -1), support::hkLocalMachine);

  // A count that is not a number stops the record before anything is written.
  support::RegWriteString(support::hkLocalMachine, kRecord, "Entries", "many");
  // Reading "many" as a number raises EConvertError, and the count is left as it was.
  EXPECT_THROW(Component("Third", "\\Software\\Three")->WriteUninstallInfo(AnsiString(kUninstallKey) + "Product"),
               rtl::EConvertError);
  EXPECT_EQ(Text(support::hkLocalMachine, kRecord, "Entries"), "many");
}

// Key paths are derived from the driver's company, product and version. Choosing a derived
// specifier forces RootKey to hkLocalMachine and blanks Key, and later SetKey calls are ignored.
TEST_F(RegistryTest, KeyPaths) {
  TCustomInstall* driver = Driver();
  driver->Information()->CompanyName = "Acme";
  driver->Information()->ProductName = "Tool";
  driver->Information()->Version = "5.01";
  TInstallRegistry* reg = TInstallRegistry::Create(Form);
  // A new component's default key path, before any specifier is chosen.
  EXPECT_EQ(reg->GetKeyPath(), "\\SOFTWARE\\MyStuff");
  const std::pair<TKeySpecifier, const char*> cases[] = {
      {ksCompanyName, "\\SOFTWARE\\Acme"},
      {ksProductName, "\\SOFTWARE\\Acme\\Tool"},
      {ksVersion, "\\SOFTWARE\\Acme\\Tool\\5.01"},
  };
  for (auto [type, path] : cases) {
    reg->RootKey = support::hkUsers;
    reg->SetKeySpecifierType(type);
    EXPECT_EQ(reg->RootKey, support::hkLocalMachine);
    reg->SetKey("\\Ignored");
    EXPECT_EQ(reg->Key(), "");
    EXPECT_EQ(reg->GetKeyPath(), path);
  }
  reg->SetKeySpecifierType(ksAbsolute);
  reg->SetKey("\\Software\\Example\\");
  // An absolute key is used as given, minus its trailing backslash.
  EXPECT_EQ(reg->GetKeyPath(), "\\Software\\Example");

  // Without a driver the derived keys are refused; losing the driver makes the key absolute.
  reg->SetKeySpecifierType(ksVersion);
  // Losing the driver falls back to ksAbsolute. The key is empty, because ksVersion had blanked
  // it.
  vcl::Free(driver);
  EXPECT_EQ(reg->KeySpecifierType(), ksAbsolute);
  EXPECT_EQ(reg->GetKeyPath(), "");
  try {
    reg->SetKeySpecifierType(ksCompanyName);
    ADD_FAILURE();
  } catch (const IEInstallRegistry& e) {
    EXPECT_EQ(e.Message(), "There is no TInstall component in your project");
  }
  // The refused type leaves ksAbsolute in place.
  EXPECT_EQ(reg->KeySpecifierType(), ksAbsolute);
}

TEST_F(RegistryTest, Errors) {
  // An entry collection refuses a null owner.
  EXPECT_THROW(TRegistryEntries::Create(static_cast<TCustomInstallRegistry*>(nullptr)), IERegistryEntries);

  // A key that cannot be created ends the processing; earlier entries stay.
  support::RegWriteString(support::hkCurrentUser, "\\Locked", "Other", "");
  // Writing a value first creates \Locked. Then only read access is left on it, so making a subkey
  // beneath it fails.
  ASSERT_TRUE(win::SetRegistryKeyRights(win::HKEY_CURRENT_USER, "Locked", win::KEY_READ));
  TInstallRegistry* first = Component("Early", "\\Written");
  AddEntry(first, "Value")->SetText("kept");
  first->Process();
  TInstallRegistry* reg = Component("Locked", "\\Locked\\New");
  AddEntry(reg, "Value")->SetText("x");
  try {
    // Install raises the error with the component's name and the key. The value Early wrote before
    // is still there.
    reg->Install();
    ADD_FAILURE();
  } catch (const IERegistryEntry& e) {
    EXPECT_EQ(e.Message(), "Locked cannot create the key \\Locked\\New in the registry");
  }
  EXPECT_EQ(Text(support::hkCurrentUser, "\\Written", "Value"), "kept");

  // A specifier that cannot serve the component is refused and the entry keeps its value.
  TInstallRegistry* loose = TInstallRegistry::Create(Form);
  // A component without a container cannot resolve TpsContainerDestDir. The specifier is refused,
  // and the entry keeps its integer type and no specifier.
  ASSERT_EQ(loose->Container(), nullptr);
  TRegistryEntry* entry = AddEntry(loose, "Dir");
  entry->SetInteger(4);
  EXPECT_THROW(entry->SetPathSpecifier(StandardSpecifier<TpsContainerDestDir>()), IEPathSpecifier);
  EXPECT_EQ(entry->PathSpecifier(), nullptr);
  EXPECT_EQ(entry->EntryType, retInteger);
}

// Freeing a path specifier removes it from every entry that used it, including copies held by
// another component. The entry's type and text are left alone.
TEST_F(RegistryTest, RemovedSpecifierLeavesTheEntry) {
  TInstallRegistry* reg = Component("Settings", "\\Software\\Example");
  TPathSpecifier* own = TPathSpecifier::Create(Form);
  own->OnGetPath = [](vcl::TComponent*, AnsiString& path) { path = "D:\\Own"; };
  TRegistryEntry* entry = AddEntry(reg, "Dir");
  entry->SetPathSpecifier(own);
  // With a specifier the text is "%p", and it expands to the path OnGetPath supplies.
  EXPECT_EQ(entry->ExpandedText(), "D:\\Own");
  entry->EntryType = retBoolean;
  // Copy's entries are copied while they still lack an owner, so they hold the specifier without
  // being checked against a container.
  TInstallRegistry* copy = TInstallRegistry::Create(Form);  // its entries have no owner yet
  copy->SetEntries(reg->Entries());
  vcl::Free(own);
  EXPECT_EQ(entry->PathSpecifier(), nullptr);
  EXPECT_EQ(copy->Entries()->Items(0)->PathSpecifier(), nullptr);
  EXPECT_EQ(entry->EntryType, retBoolean);
  // Without a specifier the text is no longer expanded.
  EXPECT_EQ(entry->ExpandedText(), "%p");
}

// Reading the definition gives the entries their owner and keeps each stored EntryType, even when
// a later property such as Text would imply another type.
TEST_F(RegistryTest, ReadFromADefinition) {
  TCustomInstall* driver = Driver();
  ReadIntoForm(
      "object Form1: TForm\n"
      "  object Registry1: TInstallRegistry\n"
      "    Container = Install1\n"
      "    Entries = <\n"
      "      item\n"
      "        Boolean = False\n"
      "        EntryType = retText\n"
      "        Ident = 'iDir'\n"
      "        Integer = 0\n"
      "        PathSpecifier = psMainInstall\n"
      "        Text = '%p\\bin'\n"
      "      end\n"
      "      item\n"
      "        Boolean = True\n"
      "        EntryType = retInteger\n"
      "        Ident = 'Level'\n"
      "        Integer = 3\n"
      "        Text = 'three'\n"
      "      end>\n"
      "    Key = '\\Software\\Product'\n"
      "    KeySpecifierType = ksAbsolute\n"
      "    RootKey = hkCurrentUser\n"
      "  end\n"
      "end\n");
  auto* reg = static_cast<TInstallRegistry*>(Form->FindComponent("Registry1"));
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->Container(), driver);
  EXPECT_EQ(reg->RootKey, support::hkCurrentUser);
  ASSERT_EQ(reg->Entries()->Count(), 2);
  TRegistryEntry* dir = reg->Entries()->Items(0);
  TRegistryEntry* level = reg->Entries()->Items(1);
  EXPECT_EQ(dir->Owner(), reg);
  EXPECT_EQ(dir->PathSpecifier(), StandardSpecifier<TpsMainInstall>());
  // The stored '%p\bin' expands with the main install directory.
  EXPECT_EQ(dir->ExpandedText(), "C:\\Program Files\\MyApplication\\bin");
  EXPECT_EQ(level->EntryType, retInteger);  // the stored type wins over the later Text
  EXPECT_TRUE(level->BooleanValue());

  // Once the driver counts as running and processed, the loaded component writes like one built in
  // code.
  driver->Installing = true;
  driver->Processed = true;
  reg->Process();
  EXPECT_EQ(Text(support::hkCurrentUser, "\\Software\\Product", "iDir"), "C:\\Program Files\\MyApplication\\bin");
  EXPECT_EQ(RegReadInteger(support::hkCurrentUser, "\\Software\\Product", "Level", 0), 3);

  level->SetText("now text");  // a loaded entry follows the value set
  EXPECT_EQ(level->EntryType, retText);

  // SetEntries copies each item's values and specifier, but not its owner.
  TInstallRegistry* copy = TInstallRegistry::Create(Form);
  copy->SetEntries(reg->Entries());
  ASSERT_EQ(copy->Entries()->Count(), 2);
  EXPECT_EQ(copy->Entries()->Items(0)->PathSpecifier(), StandardSpecifier<TpsMainInstall>());
  EXPECT_EQ(copy->Entries()->Items(0)->Owner(), nullptr);
  // The copy takes the Text set after loading.
  EXPECT_EQ(copy->Entries()->Items(1)->Text(), "now text");
}

}  // namespace
