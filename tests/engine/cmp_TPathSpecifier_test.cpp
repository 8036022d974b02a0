/*
 * Tests for path specifiers: how a template expands its percent codes, how the standard set of 14
 * specifiers is created once per program, how system folders come from the registry, and how
 * container-, driver- and handler-based specifiers build paths or throw exact messages. Most tests
 * use the EngineTest fixture. Creating a probe on Form makes the standard set, and Driver() adds
 * the TCustomInstall that the driver-based specifiers and meta variables need. Each test checks
 * the result of GetPath, or the message it throws, for one owner component.
 */
#include "engine/cmp_TPathSpecifier.h"

#include <gtest/gtest.h>

#include "engine/cmp_TInstallGroup.h"
#include "support/routines_ExpandPaths.h"
#include "support/routines_Registry.h"
#include "tests/engine/engine_fixture.h"

namespace {

using namespace engine;
using tests::EngineTest;
using tests::TProbe;

// Counts only exact class matches, because ClassType() is compared and descendants are not
// counted; it shows that a freed standard specifier is rebuilt exactly once.
int CountOf(vcl::TClass cls) {
  int n = 0;
  for (int i = 0; i < AllPathSpecifiers->Count(); ++i)
    if (AllPathSpecifiers->Get(i)->ClassType() == cls) ++n;
  return n;
}

// Each case covers one rule. %p and %P both take the path, %% gives one percent sign, an unknown
// code such as %x keeps only its letter, and a trailing lone % is dropped. So "%x%p" with "C:\A"
// gives "xC:\A".
TEST(PathSpecifierTemplate, Expansion) {
  struct Case {
    const char *templ, *path, *expected;
  } cases[] = {
      {"%p", "", ""},          {"%P\\bin", "C:\\App", "C:\\App\\bin"}, {"100%%", "X", "100%"},
      {"%x%p", "C:\\A", "xC:\\A"}, {"end%", "X", "end"},             {"plain", "X", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(TPathSpecifier::ExpandTemplate(c.templ, c.path), c.expected) << c.templ;
}

// The first probe builds the standard set and the second adds nothing, so the count stays at 14.
TEST_F(EngineTest, StandardSetIsCreatedOncePerProgram) {
  Probe("A", rtFile);
  EXPECT_EQ(StandardPathSpecifiers->Count(), 14);
  EXPECT_EQ(Form->FindComponent("psWindow")->ClassType(), TpsWindow::StaticClass());
  EXPECT_EQ(StandardPathSpecifiers->FindByClass(TStandardPathSpecifier::StaticClass())->Name(), "psBDEDLL");
  Probe("B", rtFile);
  EXPECT_EQ(StandardPathSpecifiers->Count(), 14);

  // Freeing one standard specifier leaves a gap that the next probe fills with a single new
  // TpsWindow, bringing the count back to 14.
  StandardSpecifier<TpsWindow>()->Free();
  Probe("C", rtFile);
  EXPECT_EQ(CountOf(TpsWindow::StaticClass()), 1);
  EXPECT_EQ(StandardPathSpecifiers->Count(), 14);
  // A lookup for a class outside the set throws rather than returning null, and both lists refuse
  // null entries.
  EXPECT_THROW(StandardPathSpecifiers->FindByClass(TPathSpecifier::StaticClass()), IEPathSpecifier);
  EXPECT_THROW(AllPathSpecifiers->Add(nullptr), IEPathSpecifierList);
  EXPECT_THROW(StandardSpecifierClasses->Add(nullptr), IEPathSpecifierClassList);
}

// The name psSystem is moved onto an unrelated component before the standard TpsSystem is freed.
// Rebuilding it then fails on the name clash, and the count of 13 shows that the half-built
// specifier was not left in the list.
TEST_F(EngineTest, NameTakenByAnotherComponentLeavesNoUnnamedSpecifier) {
  TProbe* squatter = TProbe::Create(Form);
  squatter->SetName("Squatter");
  int specifiers = AllPathSpecifiers->Count();
  EXPECT_EQ(specifiers, 14);  // the probe's construction made them
  StandardSpecifier<TpsSystem>()->SetName("psSystemOld");
  squatter->SetName("psSystem");
  StandardSpecifier<TpsSystem>()->Free();
  EXPECT_THROW(EnsureSpecifier(Form, TpsSystem::StaticClass(), true), rtl::EComponentError);
  EXPECT_EQ(AllPathSpecifiers->Count(), 13);
}

TEST_F(EngineTest, SystemFolders) {
  Probe("A", rtFile);
  struct Case {
    vcl::TClass cls;
    const char* path;
  } cases[] = {
      {TpsWindow::StaticClass(), "C:\\WINNT"},
      {TpsSystem::StaticClass(), "C:\\WINNT\\system32"},
      {TpsProgramFiles::StaticClass(), "C:\\Program Files"},
      {TpsCommonFiles::StaticClass(), "C:\\Program Files\\Common Files"},
      {TpsBDEDLL::StaticClass(), "C:\\Program Files\\Borland\\Common Files\\BDE"},
  };
  // With the version key deleted, every folder below takes its default value.
  support::RegDeleteKeyTree(support::hkLocalMachine, support::kWindowsVersionKey);
  for (const Case& c : cases)
    EXPECT_EQ(StandardPathSpecifiers->FindByClass(c.cls)->GetPath(nullptr), c.path) << c.cls->Name;
  // DLLPath may hold several directories separated by semicolons; only the first, D:\BDE, is used.
  support::RegWriteString(support::hkLocalMachine, "\\Software\\Borland\\Database Engine", "DLLPath",
                          "D:\\BDE;E:\\Other");
  EXPECT_EQ(StandardSpecifier<TpsBDEDLL>()->GetPath(nullptr), "D:\\BDE");
}

// The group sits under the driver with DestDir \Tools, so objects inside it resolve to the main
// install dir plus \Tools. The description names the group's Description for a member, the main
// directory for the group itself, and a generic text for an object with no container.
TEST_F(EngineTest, ContainerSpecifiers) {
  TCustomInstall* driver = Driver();
  TInstallGroup* group = TInstallGroup::Create(Form);
  group->SetName("Group");
  group->SetContainer(driver);
  group->Description = "Tools";
  group->SetDestDir("\\Tools");
  TProbe* object = Probe("Obj", rtFile, group);
  TProbe* loose = Probe("Loose", rtFile);
  TpsContainerDestDir* destDir = StandardSpecifier<TpsContainerDestDir>();
  TpsContainerArchiveFile* archiveFile = StandardSpecifier<TpsContainerArchiveFile>();

  EXPECT_EQ(destDir->GetPath(object), "C:\\Program Files\\MyApplication\\Tools");
  EXPECT_EQ(destDir->GetDescriptionFor(object), "Path of the <Tools> group");
  EXPECT_EQ(destDir->GetShortNameFor(object), "<Tools>");
  EXPECT_EQ(destDir->GetDescriptionFor(group), "Main installation directory");
  EXPECT_EQ(destDir->GetDescriptionFor(loose), "Path of the group (container)");

  // The archive chain ends in the driver's main archive.
  driver->SourceDir = "D:\\Setup";
  // With the group's archive type set to the container archive specifier, the object's archive
  // climbs object to group to driver and ends at SourceDir plus files.1.
  group->SetArchiveFileType(archiveFile);
  EXPECT_EQ(archiveFile->GetPath(object), "D:\\Setup\\files.1");
  EXPECT_EQ(StandardSpecifier<TpsMainInstall>()->GetPath(object), "C:\\Program Files\\MyApplication");

  struct Case {
    TCustomPathSpecifier* specifier;
    vcl::TComponent* component;
    const char* message;
  } cases[] = {
      {destDir, loose, "Cannot use ddContainerDestDir for Loose unless you assign a Container"},
      {destDir, Form, "Form1 must be a TInstallObject to use the psContainerDestDir path specifier"},
      {archiveFile, loose, "Cannot use ddContainerArchiveFile for Loose unless you assign a Container"},
      {StandardSpecifier<TpsMainInstall>(), driver, "Cannot use the ddMainInstallDir path specifier for a TInstall component"},
  };
  // The form is named so that the second message can quote Form1.
  Form->SetName("Form1");
  // Each case must throw IEPathSpecifier with this exact text; ADD_FAILURE runs only when GetPath
  // returns normally.
  for (const Case& c : cases) {
    try {
      c.specifier->GetPath(c.component);
      ADD_FAILURE() << c.message;
    } catch (const IEPathSpecifier& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // InProbe's container is a probe, not a TFileRelated descendant, so the archive chain cannot
  // continue through it.
  TProbe* inProbe = Probe("InProbe", rtFile, loose);
  try {
    archiveFile->GetPath(inProbe);
    ADD_FAILURE();
  } catch (const IEPathSpecifier& e) {
    EXPECT_EQ(e.Message(),
              "Cannot use the ddContainerArchiveFile path specifier for InProbe because the Container is not a "
              "TFileRelated descendant");
  }
}

// No driver was created in this test, so all three driver-based specifiers throw the same message
// naming the owner Obj.
TEST_F(EngineTest, DriverSpecifiersWithoutDriver) {
  TProbe* object = Probe("Obj", rtFile);
  for (vcl::TClass cls : {TpsInstallSource::StaticClass(), TpsMainInstall::StaticClass(),
                          TpsMainArchiveFile::StaticClass()}) {
    try {
      StandardPathSpecifiers->FindByClass(cls)->GetPath(object);
      ADD_FAILURE() << cls->Name;
    } catch (const IEPathSpecifier& e) {
      EXPECT_EQ(e.Message(), "There is no TInstall component so the path specifier could not be expanded for Obj");
    }
  }
}

// A non-blank DiskDir takes precedence over SourceDir. DiskDir "A:\" gives A:\files.1, while the
// all-blank "  " counts as empty and falls back to D:\Setup\files.1.
TEST_F(EngineTest, MainArchiveFile) {
  TCustomInstall* driver = Driver();
  driver->SourceDir = "D:\\Setup";
  TpsMainArchiveFile* main = StandardSpecifier<TpsMainArchiveFile>();
  main->DiskDir = "A:\\";
  EXPECT_EQ(main->GetPath(driver), "A:\\files.1");
  main->DiskDir = "  ";
  EXPECT_EQ(main->GetPath(driver), "D:\\Setup\\files.1");

  // With the self-extractor switch, the archive is SourceDir plus the switch value, and DiskDir no
  // longer applies.
  driver->Switches.Include(swSelfExtractor);
  driver->SwitchValues[swSelfExtractor] = "Setup.exe";
  main->DiskDir = "A:\\";  // ignored with -e
  EXPECT_EQ(main->GetPath(driver), "D:\\Setup\\Setup.exe");
  EXPECT_EQ(driver->GetFullArchiveFile(), "D:\\Setup\\Setup.exe");
  // A switch value of blanks counts as missing and raises IEInstall with a usage hint.
  driver->SwitchValues[swSelfExtractor] = "   ";
  try {
    main->GetPath(driver);
    ADD_FAILURE();
  } catch (const IEInstall& e) {
    EXPECT_EQ(e.Message(),
              "You forgot to pass in the name of the self-extracting executable. Usage example: \"-eSetup.exe\"");
  }
}

// With no handler assigned, a plain TPathSpecifier yields an empty path. Once the handler sets
// E:\Data, an object using it as DestDirType gets E:\Data plus its own \Sub.
TEST_F(EngineTest, UserSpecifierAsksItsHandler) {
  TPathSpecifier* specifier = TPathSpecifier::Create(Form);
  EXPECT_EQ(specifier->GetDescription(), "My cool new path specifier");
  EXPECT_EQ(specifier->GetPath(Form), "");
  specifier->OnGetPath = [](vcl::TComponent*, AnsiString& path) { path = "E:\\Data"; };
  TProbe* object = Probe("Obj", rtFile);
  object->SetDestDirType(specifier);
  object->SetDestDir("\\Sub");
  EXPECT_EQ(object->GetFullDestDir(), "E:\\Data\\Sub");
}

// %a is the link's own full destination, %c its container's and %i the driver's install dir. With
// Folder under the driver and Link under Folder, these give ...\Folder\Link, ...\Folder and the
// main dir.
TEST_F(EngineTest, MetaVariablesOfShortcuts) {
  TCustomInstall* driver = Driver();
  TProbe* folder = Probe("Folder", rtFileContainer, driver);
  folder->SetDestDir("\\Folder");
  TProbe* link = Probe("Link", rtLink, folder);
  link->SetDestDir("\\Link");
  EXPECT_EQ(support::ExpandMetaVariables("%a|%c|%i", link),
            "C:\\Program Files\\MyApplication\\Folder\\Link|C:\\Program Files\\MyApplication\\Folder|"
            "C:\\Program Files\\MyApplication");
  TProbe* loose = Probe("Loose", rtLink);
  try {
    // A link with no container cannot expand %c, and the class of the caught exception names that
    // code.
    support::ExpandMetaVariables("%w %c", loose);
    ADD_FAILURE();
  } catch (const support::EAICannotExpandContainerDirMV& e) {
    EXPECT_EQ(e.Message(), "Cannot expand the %c meta variable because the Container property is Nil");
  }
  // Once the driver is freed, %i has no install dir to expand and throws its own exception class.
  driver->Free();
  EXPECT_THROW(support::ExpandMetaVariables("%i", link), support::EAICannotExpandInstallDirMV);
}

}  // namespace
