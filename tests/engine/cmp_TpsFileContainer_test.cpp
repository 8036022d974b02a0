/*
 * Tests TpsFileContainer companions, the path specifiers paired with each install group.
 * Companions stored in a definition replace the automatic ones, while a group with none stored
 * keeps an automatic one. A companion reports its group's destination and describes it by the
 * group's Description. It is freed with its group, and without a group it gives an empty path.
 */
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TInstallGroup.h"
#include "engine/cmp_TpsFileContainer.h"
#include "engine/routines_InstallState.h"
#include "tests/engine/engine_fixture.h"

namespace {

using namespace engine;
using tests::EngineTest;

TEST_F(EngineTest, StoredCompanionsTakeOverFromTheAutomaticOnes) {
  Driver();
  int clashes = NameClashCounter;
  ReadIntoForm(
      "object Form1: TForm\n"
      "  object Group: TInstallGroup\n    Container = Install1\n    Description = 'Main'\n  end\n"
      "  object psFileContainer: TpsFileContainer\n    FileContainer = Group\n  end\n"
      "  object Inner: TInstallGroup\n    Container = Group\n  end\n"
      "  object psFileContainer1: TpsFileContainer\n    FileContainer = Inner\n  end\n"
      "  object Bare: TInstallGroup\n  end\n"
      "end\n");
  auto* group = static_cast<TInstallGroup*>(Form->FindComponent("Group"));
  auto* inner = static_cast<TInstallGroup*>(Form->FindComponent("Inner"));
  auto* bare = static_cast<TInstallGroup*>(Form->FindComponent("Bare"));
  ASSERT_TRUE(group && inner && bare);
  // Reading the text raises the clash counter by two, one for each group with a stored companion.
  // There are three companions in total, so no extra automatic one remains.
  EXPECT_EQ(NameClashCounter, clashes + 2);
  EXPECT_EQ(group->Companion, Form->FindComponent("psFileContainer"));
  EXPECT_EQ(inner->Companion, Form->FindComponent("psFileContainer1"));
  EXPECT_EQ(bare->Companion, Form->FindComponent("psFileContainer2"));  // none stored: the automatic one
  int companions = 0;
  for (int i = 0; i < Form->ComponentCount(); ++i) companions += Form->Components(i)->Is<TpsFileContainer>();
  EXPECT_EQ(companions, 3);

  TpsFileContainer* ps = group->Companion;
  // The short name and description both use the group's Description, "Main".
  EXPECT_EQ(ps->GetShortName(), "<Main>");
  EXPECT_EQ(ps->GetDescription(), "Path into which Main will be installed");
  // The path is read from the group each time, so moving its DestDir changes it at once.
  EXPECT_EQ(ps->GetPath(nullptr), group->GetFullDestDir());
  group->SetDestDir("\\Moved");
  EXPECT_EQ(ps->GetPath(nullptr), group->GetFullDestDir());
  // Any owner other than null is refused here, whether another group or a plain install file.
  for (vcl::TComponent* refused : {static_cast<vcl::TComponent*>(inner),
                                   static_cast<vcl::TComponent*>(TCustomInstallFile::Create(Form))})
    EXPECT_THROW(ps->GetPath(refused), IEPathSpecifier);

  ps = inner->Companion;
  // An invalid name is ignored silently and the old name is kept.
  ps->SetName("not a name");  // refused for another reason: the old name stays, no error
  EXPECT_EQ(ps->Name(), "psFileContainer1");
  ps->FreeNotification(Form);
  // Freeing the group also frees its companion, so the name lookup finds nothing.
  vcl::Free(inner);
  ps = static_cast<TpsFileContainer*>(Form->FindComponent("psFileContainer1"));
  EXPECT_EQ(ps, nullptr);  // freed with its container
  // A companion with no group yields an empty path and a generic description.
  TpsFileContainer* orphan = TpsFileContainer::Create(Form);
  EXPECT_EQ(orphan->GetPath(nullptr), "");
  EXPECT_EQ(orphan->GetDescription(), "Path specifier for unknown file container");
}

}  // namespace
