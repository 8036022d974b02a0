/*
 * Checks how an install object follows its container: which destination specifier and directory it
 * gets or keeps when moved, loaded or orphaned, how the containers' helper lists change, how an
 * excluded container stops its members during a run, and where install groups may live and what
 * they read from a stored definition. Every test builds its components through the EngineTest
 * fixture's Probe, Driver and StandardSpecifier helpers on the fixture's Form.
 */
#include "engine/cmp_TInstallObject.h"

#include <gtest/gtest.h>

#include "engine/cmp_TInstallGroup.h"
#include "engine/cmp_TPathSpecifier.h"
#include "tests/engine/engine_fixture.h"

namespace {

using namespace engine;
using tests::EngineTest;
using tests::HelperNames;
using tests::TProbe;
using Strings = std::vector<std::string>;

// Joining a container without a chosen type gives TpsContainerDestDir. A type and directory set
// afterwards survive re-setting the same container. Moving to a different container resets both:
// the type goes back to TpsContainerDestDir and DestDir to "".
TEST_F(EngineTest, MovingBetweenContainers) {
  TProbe* a = Probe("A", rtFileContainer);
  TProbe* b = Probe("B", rtFileContainer);
  Probe("BFile", rtFile, b);
  TProbe* object = Probe("Obj", rtGroup);
  TCustomPathSpecifier* windows = StandardSpecifier<TpsWindow>();

  object->SetContainer(a);
  EXPECT_EQ(object->DestDirType(), StandardSpecifier<TpsContainerDestDir>());
  object->SetDestDir("\\Sub");
  object->SetDestDirType(windows);
  object->SetContainer(a);  // the same container changes nothing
  EXPECT_EQ(object->DestDirType(), windows);
  EXPECT_EQ(object->DestDir(), "\\Sub");

  // The move takes Obj out of A's helpers and puts it in front of BFile in B's list.
  object->SetContainer(b);
  EXPECT_EQ(a->HelperCount(), 0);
  EXPECT_EQ(HelperNames(b), (Strings{"Obj", "BFile"}));
  EXPECT_EQ(object->DestDirType(), StandardSpecifier<TpsContainerDestDir>());
  EXPECT_EQ(object->DestDir(), "");

  object->SetContainer(nullptr);  // drops the container's specifier only
  EXPECT_EQ(object->DestDirType(), nullptr);
  // B's helpers fall from two to one, so leaving also unregisters Obj from B.
  EXPECT_EQ(b->HelperCount(), 1);
  object->SetContainer(b);
  // A type the object chose itself, unlike the container's own specifier, survives leaving the
  // container.
  object->SetDestDirType(windows);
  object->SetContainer(nullptr);
  EXPECT_EQ(object->DestDirType(), windows);
}

// While csLoading is set, SetContainer only records the container. No specifier is assigned and
// DestDir is not cleared, so properties read from a stream are not overwritten.
TEST_F(EngineTest, WhileLoadingTheContainerAloneChanges) {
  TProbe* a = Probe("A", rtFileContainer);
  TProbe* object = Probe("Obj", rtFile);
  object->SetDestDir("\\Kept");
  object->IncludeState(vcl::csLoading);
  object->SetContainer(a);
  EXPECT_EQ(object->DestDirType(), nullptr);
  EXPECT_EQ(object->DestDir(), "\\Kept");
}

// Freeing the container clears Container on its members and drops the specifier it gave them.
TEST_F(EngineTest, DestroyedContainerLeavesItsObjectsWithoutOne) {
  TProbe* a = Probe("A", rtFileContainer);
  TProbe* object = Probe("Obj", rtFile, a);
  a->Free();
  EXPECT_EQ(object->Container(), nullptr);
  EXPECT_EQ(object->DestDirType(), nullptr);
}

TEST_F(EngineTest, ProcessGateDuringTheRun) {
  TCustomInstall* driver = Driver();
  TProbe* excluded = Probe("Excluded", rtFileContainer, driver, true);
  excluded->Include = false;
  TProbe* inside = Probe("Inside", rtLink, excluded);
  driver->Installing = true;
  // The walk sees that Excluded is not included, so while Installing is true its member is turned
  // away.
  driver->TFileContainer::Process();  // the container walk of the run
  inside->Process();  // a typed pass would call it: refused by the gate
  EXPECT_FALSE(inside->Processed);
  driver->Installing = false;
  inside->Process();  // outside the run nothing is gated
  EXPECT_TRUE(inside->Processed);
}

// With no driver, a null container leaves a group without one. Once a driver exists, null means
// the driver. Groups may nest, and any other container is refused.
TEST_F(EngineTest, GroupsLiveInTheDriverOrInGroups) {
  TInstallGroup* group = TInstallGroup::Create(Form);
  group->SetName("Group");
  group->SetContainer(nullptr);  // no driver: stays without container
  EXPECT_EQ(group->Container(), nullptr);
  EXPECT_TRUE(group->ProcessedByContainer);

  TCustomInstall* driver = Driver();
  group->SetContainer(nullptr);
  EXPECT_EQ(group->Container(), driver);
  TInstallGroup* inner = TInstallGroup::Create(Form);
  inner->SetContainer(group);
  EXPECT_EQ(inner->Container(), group);

  TProbe* other = Probe("Other", rtFileContainer);
  // try/catch is used rather than EXPECT_THROW so that the message text can also be checked.
  try {
    inner->SetContainer(other);
    ADD_FAILURE();
  } catch (const IEInstallGroup& e) {
    EXPECT_EQ(e.Message(),
              "A TInstallGroup component can only be contained by a TInstall, or another TInstallGroup component");
  }
  EXPECT_EQ(inner->Container(), group);  // the refusal keeps the old container
  // The refused container never gained the group as a helper.
  EXPECT_EQ(other->HelperCount(), 0);
}

// Group is read with csLoading in effect, so its stored DestDirType is kept instead of being
// replaced by the container's specifier.
TEST_F(EngineTest, StoredGroupsAndDialogOptions) {
  Driver();
  ReadIntoForm(
      "object Form1: TForm\n"
      "  object Group: TInstallGroup\n"
      "    Container = Install1\n"
      "    Description = 'Main files'\n"
      "    DestDir = '\\Main'\n"
      "    DestDirType = psMainInstall\n"
      "    InstallTypes = [itFull]\n"
      "    DialogOptions.AllowExcludeInclude = False\n"
      "    DialogOptions.Description.Strings = (\n"
      "      'Line one')\n"
      "  end\n"
      "  object Loose: TInstallGroup\n"
      "  end\n"
      "end\n");
  auto* group = static_cast<TInstallGroup*>(Form->FindComponent("Group"));
  auto* loose = static_cast<TInstallGroup*>(Form->FindComponent("Loose"));
  ASSERT_TRUE(group && loose);
  EXPECT_EQ(group->Container(), TheInstall);
  EXPECT_EQ(group->DestDirType(), StandardSpecifier<TpsMainInstall>());  // stored as read
  // The main install directory C:\Program Files\MyApplication plus DestDir \Main.
  EXPECT_EQ(group->GetFullDestDir(), "C:\\Program Files\\MyApplication\\Main");
  EXPECT_EQ(group->InstallTypes(), TInstallTypeSet{itFull});
  EXPECT_FALSE(group->DialogOptions()->AllowExcludeInclude);
  // Options missing from the definition keep their defaults.
  EXPECT_TRUE(group->DialogOptions()->AllowChangeDir);
  // One stored line reads back as its text plus a CR LF.
  EXPECT_EQ(group->DialogOptions()->Description()->Text(), "Line one\r\n");
  EXPECT_EQ(loose->Container(), nullptr);
  // A group stored without Container stays without one and keeps the default set of all three
  // install types.
  EXPECT_EQ(loose->InstallTypes(), (TInstallTypeSet{itFull, itDefault, itCompact}));

  TInstallGroup* copy = TInstallGroup::Create(Form);
  // SetDialogOptions copies the values. Both the flag and the one description line arrive in the
  // copy.
  copy->SetDialogOptions(group->DialogOptions());
  EXPECT_FALSE(copy->DialogOptions()->AllowExcludeInclude);
  EXPECT_EQ(copy->DialogOptions()->Description()->Count(), 1);
}

}  // namespace
