/*
 * Checks TInstallContainer's helper list and processing. Helpers are ordered by registered rank,
 * newest first within a rank. Refused additions leave the list unchanged, and lookup errors carry
 * messages that are translated once. Process walks included and selected helpers and broadcasts
 * events around each install, and a dying container notifies the containers it affects. Probes
 * from the engine fixture log what they hear into the fixture's Log as "Name:event" strings, which
 * the tests compare as a whole. Later tests cover the global driver TheInstall, install types,
 * destination specifiers and Loaded.
 */
#include "engine/cmp_TInstallContainer.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/cmp_TPathSpecifier.h"
#include "tests/engine/engine_fixture.h"
#include "translator/routines_Translator.h"
#include "vcl/graphics.h"
#include "vcl/owned.h"

namespace {

using namespace engine;
using tests::EngineTest;
using tests::HelperNames;
using tests::TProbe;
using Strings = std::vector<std::string>;

// Records the uninstall-record calls.
class TRecorder : public TProbe {
  VCL_CLASS(TRecorder, TProbe)
public:
  // The log entry carries the record key, so tests can check the product name that is built into
  // it.
  void WriteUninstallInfo(const AnsiString& recordKey) override { Log->push_back(Name() + ":uninstall " + recordKey); }
};
VCL_CLASS_IMPLEMENT(TRecorder);

// Records the containers it is told are being destroyed.
class TWatchingProbe : public TProbe {
  VCL_CLASS(TWatchingProbe, TProbe)
public:
  // The base handler runs after logging so that the usual cleanup still happens.
  void ContainerDestroying(TInstallContainer* dying) override {
    Log->push_back(Name() + " hears " + dying->Name());
    TProbe::ContainerDestroying(dying);
  }
};
VCL_CLASS_IMPLEMENT(TWatchingProbe);

TEST_F(EngineTest, HelpersRankByRegisteredTypeNewestFirstWithinOne) {
  TProbe* root = Probe("Root", rtFileContainer);
  Probe("FileA", rtFile, root);
  Probe("Group", rtGroup, root);
  Probe("Dir", rtFileContainer, root);
  Probe("FileB", rtFile, root);
  Probe("Dialog", rtDialog, root);
  // Group comes first, Dir next, then the two files with the newer FileB first, and Dialog last.
  EXPECT_EQ(HelperNames(root), (Strings{"Group", "Dir", "FileB", "FileA", "Dialog"}));

  EXPECT_EQ(root->CompCount(TProbe::StaticClass()), 5);
  // Comp counts only helpers of the given class, so index 1 is Dir.
  EXPECT_EQ(root->Comp(1, TProbe::StaticClass())->Name(), "Dir");
  EXPECT_EQ(root->FileContainerCount(), 0);
}

class TInstallBde : public TProbe {
  VCL_CLASS(TInstallBde, TProbe)
};
VCL_CLASS_IMPLEMENT(TInstallBde);

TEST_F(EngineTest, BdeHelperAlwaysFirst) {
  TProbe* root = Probe("Root", rtFileContainer);
  Probe("Group", rtGroup, root);
  TInstallBde* bde = TInstallBde::Create(Form);
  bde->SetName("Bde");
  // The rtBDEAliases rank puts this helper ahead of Group even though it was added later.
  bde->Rank = rtBDEAliases;
  bde->SetContainer(root);
  EXPECT_EQ(HelperNames(root), (Strings{"Bde", "Group"}));
}

TEST_F(EngineTest, RefusedHelpersLeaveTheListUnchanged) {
  TProbe* top = Probe("Top", rtFileContainer);
  TProbe* middle = Probe("Middle", rtFileContainer, top);
  TProbe* bottom = Probe("Bottom", rtFile, middle);
  struct Case {
    TInstallContainer* container;
    TInstallContainer* helper;
    const char* message;
  } cases[] = {
      {bottom, nullptr, "Cannot add a blank base helper component to Bottom"},
      {bottom, bottom, "Circular reference"},
      {bottom, middle, "Circular reference"},
      {bottom, top, "Circular reference"},
  };
  for (const Case& c : cases) {
    try {
      c.container->AddHelper(c.helper);
      ADD_FAILURE() << c.message;
    } catch (const IEInstallContainer& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // After each refused call the list must still be empty.
    EXPECT_EQ(c.container->HelperCount(), 0);
  }
  // Through SetContainer the object keeps its old container.
  EXPECT_THROW(middle->SetContainer(bottom), IEInstallContainer);
  EXPECT_EQ(middle->Container(), top);
  EXPECT_EQ(HelperNames(top), Strings{"Middle"});
}

TEST_F(EngineTest, HelperLookupErrors) {
  TProbe* root = Probe("Root", rtFileContainer);
  Probe("A", rtFile, root);
  try {
    // Root has one helper, so index 1 is out of range.
    root->Helpers(1);
    ADD_FAILURE();
  } catch (const IEInstallContainer& e) {
    EXPECT_EQ(e.Message(),
              "Tried to reference a helper component in the following component: Root. The following index was used: 1");
  }
  try {
    // A specifier class is not an install-object class, so Comp reports the arguments as probably
    // reversed.
    root->Comp(0, TCustomPathSpecifier::StaticClass());
    ADD_FAILURE();
  } catch (const IEInstallContainer& e) {
    EXPECT_EQ(e.Message(),
              "Bad call to the Comp procedure which returns a TInstallObject for a TInstallContainer component. The "
              "parameters are probably reversed. Index: 0, ComponentType: TCustomPathSpecifier");
  }
  // A class without a registered type cannot join a list that holds helpers.
  TInstallObject* plain = TInstallObject::Create(Form);
  EXPECT_THROW(plain->SetContainer(root), IEInstallContainer);
  // The refused object was not added, so Root keeps its single helper.
  EXPECT_EQ(root->HelperCount(), 1);
}

// Translates by a table of whole texts, counting the requests.
class TableTranslator : public translator::TranslatorInterface {
public:
  // Keys are matched only as whole texts; text without an entry comes back unchanged.
  std::map<AnsiString, AnsiString> table;
  int asked = 0;

  AnsiString TranslateText(translator::TVornLanguage, const AnsiString& text) override {
    // Every request is counted, including ones that find nothing.
    ++asked;
    auto found = table.find(text);
    return found == table.end() ? text : found->second;
  }
  // The component and font hooks do nothing, because the test needs only text translation.
  translator::TVornLanguage TranslateComponent(translator::TVornLanguage source, vcl::TComponent*) override {
    return source;
  }
  translator::TVornLanguage TranslateComponentInto(translator::TVornLanguage source, translator::TVornLanguage,
                                                   vcl::TComponent*) override {
    return source;
  }
  void ApplyFont(vcl::TControl*, bool) override {}
  void ApplyFontInto(translator::TVornLanguage, vcl::TControl*, bool) override {}
  int TargetCharset() override { return vcl::DEFAULT_CHARSET; }
};

// The format is translated once: its edited form is not looked up again.
TEST_F(EngineTest, TheCompErrorIsTranslatedOnce) {
  TableTranslator polish;
  polish.table = {{"Bad call to the Comp procedure which returns a TInstallObject for a TInstallContainer component. "
                   "The parameters are probably reversed. Index: %d, ComponentType: %d",
                   "Zle wywolanie Comp. Indeks: %d, typ: %d"},
                  {"Zle wywolanie Comp. Indeks: %d, typ: %s", "translated twice"}};
  translator::GlobalTranslator = &polish;
  // The guard clears the global translator even when an assertion fails.
  vcl::ScopeGuard forget([] { translator::GlobalTranslator = nullptr; });
  TProbe* root = Probe("Root", rtFileContainer);
  try {
    root->Comp(0, TCustomPathSpecifier::StaticClass());
    ADD_FAILURE();
  } catch (const IEInstallContainer& e) {
    EXPECT_EQ(e.Message(), "Zle wywolanie Comp. Indeks: 0, typ: TCustomPathSpecifier");
  }
  EXPECT_EQ(polish.asked, 1);
}

TEST_F(EngineTest, ProcessWalksIncludedAndSelectedObjects) {
  TProbe* root = Probe("Root", rtFileContainer);
  TProbe* walked = Probe("Walked", rtFile, root, true);
  TProbe* notWalked = Probe("Typed", rtLink, root, false);
  TProbe* excluded = Probe("Excluded", rtGroup, root, true);
  TProbe* inExcluded = Probe("InExcluded", rtFile, excluded, true);
  excluded->Include = false;
  TProbe* fullOnly = Probe("FullOnly", rtFileContainer, root, true);
  fullOnly->SetInstallTypes({itFull});
  // Setting the type on the root spreads it through the whole subtree.
  root->SetInstallType(itCompact);
  EXPECT_EQ(inExcluded->CurrentInstallType, itCompact);  // the whole subtree

  root->Process();
  // The root's own broadcasts reach its files and links; each walked helper
  // broadcasts to its own helpers only.
  EXPECT_EQ(Log, (Strings{"Walked:-990", "Typed:-990", "Walked:-999", "Typed:-999", "Root:install",
                          "InExcluded:-990", "Walked:install", "Walked:-989", "Typed:-989"}));
  EXPECT_TRUE(root->Processed);
  EXPECT_TRUE(walked->Processed);
  EXPECT_FALSE(notWalked->Processed);
  EXPECT_FALSE(excluded->Processed);
  EXPECT_FALSE(inExcluded->Processed);
  EXPECT_FALSE(fullOnly->Processed);
  // FullOnly is limited to the full type, so it is not selected under compact.
  EXPECT_FALSE(fullOnly->IsSelected());

  // The custom type selects every included object.
  root->SetInstallType(itCustom);
  EXPECT_TRUE(fullOnly->IsSelected());
  // The custom type still leaves out objects whose Include is false.
  EXPECT_FALSE(excluded->IsSelected());
  fullOnly->Process();
  EXPECT_TRUE(fullOnly->Processed);
}

TEST_F(EngineTest, AbortSkipsTheObjectQuietlyOtherErrorsPropagate) {
  TProbe* root = Probe("Root", rtFileContainer);
  TProbe* first = Probe("First", rtFile, root, true);
  TProbe* second = Probe("Second", rtFile, root, true);
  // rtl::Abort throws a silent exception that skips only this object; the rest of the walk and the
  // root still finish.
  second->OnBeforeProcess = [](TInstallContainer*) { rtl::Abort(); };
  root->Process();
  EXPECT_TRUE(first->Processed);
  EXPECT_FALSE(second->Processed);
  EXPECT_TRUE(root->Processed);
  second->OnBeforeProcess = [](TInstallContainer*) { throw rtl::Exception("boom"); };
  // Any other exception escapes Process.
  EXPECT_THROW(second->Process(), rtl::Exception);
}

TEST_F(EngineTest, UninstallRecordOnlyWithDriverAndUninstall) {
  TRecorder* object = TRecorder::Create(Form);
  object->SetName("Obj");
  object->Log = &Log;
  object->Process();
  // Without a driver there is no product key, so WriteUninstallInfo is never called.
  EXPECT_EQ(Log, (Strings{"Obj:install"}));  // no driver, no record
  Log.clear();
  Driver("  My Product ");
  object->Process();
  EXPECT_EQ(Log, (Strings{"Obj:install",
                          "Obj:uninstall \\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\My Product"}));
  Log.clear();
  object->Uninstall = false;
  object->Process();
  // With Uninstall off, only the install runs.
  EXPECT_EQ(Log, (Strings{"Obj:install"}));
}

TEST_F(EngineTest, BroadcastReachesDirectHelpersOfFileTypeAndAbove) {
  TProbe* root = Probe("Root", rtFileContainer);
  Probe("Group", rtGroup, root);
  TProbe* dir = Probe("Dir", rtFileContainer, root);
  Probe("Inner", rtFile, dir);
  Probe("File", rtFile, root);
  Probe("Dialog", rtDialog, root);
  root->Broadcast(root, evFileStatus, nullptr);
  // Only File and Dialog hear the event. Group, Dir and Dir's helper Inner do not.
  EXPECT_EQ(Log, (Strings{"File:-998", "Dialog:-998"}));

  Log.clear();
  root->ShowStatusMessage("Copying");
  root->HideStatusMessage();
  // The show event carries its text after "=". The hide event carries none.
  EXPECT_EQ(Log, (Strings{"File:-974=Copying", "Dialog:-974=Copying", "File:-973", "Dialog:-973"}));
}

// A receiver that changes the helper list: the walk goes on by index over the list as
// it now stands, as far as the count taken at its start, and an index past the end fails.
TEST_F(EngineTest, ABroadcastWhoseReceiverChangesTheHelpersGoesOnByIndex) {
  TProbe* root = Probe("Root", rtFileContainer);
  TProbe* first = Probe("First", rtFile, root);
  TProbe* second = Probe("Second", rtDialog, root);
  Probe("Third", rtDialog, root);  // before Second: newest first
  // The list starts as First, Third, Second, a count of three. When First hears, Late joins as the
  // newest dialog, giving First, Late, Third, Second. Indexes 1 and 2 reach Late and Third, and
  // Second is never reached.
  first->OnHear = [&] { Probe("Late", rtDialog, root); };
  root->Broadcast(root, evFileStatus, nullptr);
  EXPECT_EQ(Log, (Strings{"First:-998", "Late:-998", "Third:-998"}));

  Log.clear();
  // The list is now First, Late, Third, Second, a count of four. Freeing Second shrinks it to
  // three, so index 3 throws after Third.
  first->OnHear = [&] { second->Free(); };  // the last of four
  try {
    root->Broadcast(root, evFileStatus, nullptr);
    ADD_FAILURE() << "no index past the end";
  } catch (const IEInstallContainer& e) {
    EXPECT_EQ(e.Message(),
              "Tried to reference a helper component in the following component: Root. The following index was used: 3");
  }
  EXPECT_EQ(Log, (Strings{"First:-998", "Late:-998", "Third:-998"}));
}

TEST_F(EngineTest, InstallTypesAndDestinations) {
  TProbe* object = Probe("Obj", rtFile);
  // By default an object belongs to the full, default and compact types.
  EXPECT_EQ(object->InstallTypes(), (TInstallTypeSet{itFull, itDefault, itCompact}));
  object->SetInstallTypes({});
  // An empty set falls back to the full type alone.
  EXPECT_EQ(object->InstallTypes(), TInstallTypeSet{itFull});

  object->SetDestDir("\\App\\");
  // With no specifier the directory stays relative and loses its trailing backslash.
  EXPECT_EQ(object->GetFullDestDir(), "\\App");
  object->SetDestDirType(StandardSpecifier<TpsWindow>());
  // In this fixture the TpsWindow specifier resolves to C:\WINNT.
  EXPECT_EQ(object->GetFullDestDir(), "C:\\WINNT\\App");
  object->SetDestDir("\\");
  // A directory of just "\" yields the specifier's directory alone.
  EXPECT_EQ(object->GetFullDestDir(), "C:\\WINNT");

  // A specifier that refuses the object is not stored.
  EXPECT_THROW(object->SetDestDirType(StandardSpecifier<TpsMainInstall>()), IEPathSpecifier);
  // The refused specifier leaves the previous one in place.
  EXPECT_EQ(object->DestDirType(), StandardSpecifier<TpsWindow>());

  // Destroying the specifier clears the reference.
  StandardSpecifier<TpsWindow>()->Free();
  EXPECT_EQ(object->DestDirType(), nullptr);
}

TEST_F(EngineTest, FreeHelpersOfClassAndDestroyedHelpersLeaveTheList) {
  TProbe* root = Probe("Root", rtFileContainer);
  Probe("A", rtFile, root);
  TProbe* b = Probe("B", rtFileContainer, root);
  Probe("C", rtFile, root);
  b->Free();
  // B's destruction removes it from Root. The rest stay newest first: C, then A.
  EXPECT_EQ(HelperNames(root), (Strings{"C", "A"}));
  // Every TProbe helper is freed, which empties the list.
  root->FreeHelpersOfClass(TProbe::StaticClass());
  EXPECT_EQ(root->HelperCount(), 0);
}

TEST_F(EngineTest, ADyingContainerTellsTheContainersItChangesTheLastCreatedFirst) {
  auto make = [&](const char* name, int rank, TInstallContainer* container) {
    TWatchingProbe* probe = TWatchingProbe::Create(Form);
    probe->SetName(name);
    probe->Rank = rank;
    probe->Log = &Log;
    if (container) probe->SetContainer(container);
    return probe;
  };
  TWatchingProbe* outer = make("Outer", rtFileContainer, nullptr);
  TWatchingProbe* early = make("Early", rtFile, nullptr);
  TWatchingProbe* dying = make("Dying", rtFileContainer, outer);
  make("Unrelated", rtFile, outer);
  early->SetContainer(dying);
  TWatchingProbe* moved = make("Moved", rtFile, dying);
  make("Late", rtFile, dying);
  moved->SetContainer(outer);
  // Late joined Dying last and hears first, then Early, which moved in, and finally Outer, which
  // held Dying. Moved had already left, and Unrelated was only a sibling.
  dying->Free();
  // Those it was in and those in it; not the one that moved away nor an unrelated one.
  EXPECT_EQ(Log, (Strings{"Late hears Dying", "Early hears Dying", "Outer hears Dying"}));
  EXPECT_EQ(HelperNames(outer), (Strings{"Moved", "Unrelated"}));
  // A helper of the freed container is left with no container.
  EXPECT_EQ(early->Container(), nullptr);
}

TEST(InstallEngineFunctions, WithoutDriver) {
  // Without a driver the default distribution type is dtTraditionalNet, and nothing is installing.
  EXPECT_EQ(GetDistributeType(), dtTraditionalNet);
  EXPECT_FALSE(IsInstalling());
}

TEST_F(EngineTest, DriverStateAndDefaults) {
  TCustomInstall* driver = Driver();
  EXPECT_EQ(GetDistributeType(), dtTraditional);
  EXPECT_FALSE(IsInstalling());
  driver->Installing = true;
  EXPECT_TRUE(IsInstalling());
  driver->Installing = false;
  // A second driver is refused, and TheInstall stays the first one.
  EXPECT_THROW(TCustomInstall::Create(Form), IEInstall);
  EXPECT_EQ(TheInstall, driver);
  EXPECT_EQ(driver->GetFullDestDir(), "C:\\Program Files\\MyApplication");
  driver->Free();
  // Freeing the driver clears TheInstall.
  EXPECT_EQ(TheInstall, nullptr);
}

TEST_F(EngineTest, LoadedDropsTheConstructorsDefaultSpecifier) {
  TCustomInstall* driver = Driver();
  // The loading state is set by hand so that Loaded runs as it would after reading from a stream.
  // The constructor's default specifier is then dropped, leaving the relative "\MyApplication".
  driver->IncludeState(vcl::csLoading);
  driver->Loaded();
  EXPECT_EQ(driver->DestDirType(), nullptr);
  EXPECT_EQ(driver->GetFullDestDir(), "\\MyApplication");
}

}  // namespace
