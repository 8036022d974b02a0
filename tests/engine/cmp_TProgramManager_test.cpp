/*
 * Tests for TProgramManager as a DDE client of Program Manager on a simulated nt4 machine that
 * each test builds anew. Groups are listed through GetGroups. Lines holds the current group's
 * listing, with the group line at index 0 and items from 1; ItemName and the other item readers
 * take those indexes. The tests cover round trips, calls that send nothing without a current
 * group, a failed connection, and argument quoting. They also cover a macro refused for its length
 * and the RemoveQuotes helper.
 */
#include "engine/cmp_TProgramManager.h"

#include <gtest/gtest.h>

#include "tests/common/temp_machine.h"
#include "vcl/string_list.h"
#include "win/progman.h"

namespace {

using engine::TProgramManager;

// Machine is declared before Pm, so members initialise in that order and the simulated machine
// exists before the manager connects; TearDown frees Pm while Machine is still alive.
class ProgramManagerTest : public ::testing::Test {
protected:
  void TearDown() override { vcl::Free(Pm); }

  // Copies the group names into a vector so tests can compare them directly, freeing the temporary
  // list.
  std::vector<std::string> Groups() {
    vcl::TStringList* list = vcl::TStringList::Create();
    Pm->GetGroups(list);
    std::vector<std::string> names;
    for (int i = 0; i < list->Count(); ++i) names.push_back(list->Get(i));
    vcl::Free(list);
    return names;
  }

  tests::TempMachine Machine{"nt4"};
  TProgramManager* Pm = TProgramManager::Create(nullptr);
};

// Creating a group makes it current, and a fresh group's listing holds only its group line.
TEST_F(ProgramManagerTest, GroupsAndItemsRoundTrip) {
  EXPECT_TRUE(Groups().empty());
  Pm->CreateGroup("Tools");
  Pm->CreateGroup("Main Group");
  EXPECT_EQ(Groups(), (std::vector<std::string>{"Tools", "Main Group"}));
  EXPECT_EQ(Pm->CurrentGroup(), "Main Group");
  EXPECT_EQ(Pm->Lines()->Count(), 1);  // the group line alone
  EXPECT_EQ(Pm->ItemCount(), 0);

  Pm->SelectGroup("Tools");
  // The default dir is passed inside quotes and comes back without them, and the icon index is
  // read back as text.
  Pm->AddItem("C:\\Tools\\edit.exe", "Editor", "C:\\Tools\\edit.exe", 2, "\"C:\\Tools\"", "");
  Pm->AddItem("C:\\Tools\\calc.exe", "Notepad", "", 0, "", "");
  EXPECT_EQ(Pm->CurrentGroup(), "Tools");
  ASSERT_EQ(Pm->ItemCount(), 2);
  EXPECT_EQ(Pm->ItemName(1), "Editor");
  EXPECT_EQ(Pm->ItemCommandLine(1), "C:\\Tools\\edit.exe");
  EXPECT_EQ(Pm->ItemDefaultDir(1), "C:\\Tools");
  EXPECT_EQ(Pm->ItemIconPath(1), "C:\\Tools\\edit.exe");
  EXPECT_EQ(Pm->ItemIconIndex(1), "2");
  // Index 0 is the group line and 3 lies past the end, so both give an empty name instead of
  // throwing.
  EXPECT_EQ(Pm->ItemName(0), "");
  EXPECT_EQ(Pm->ItemName(3), "");
  // IndexOfItem matches names case-sensitively and returns the listing index, which counts from 1
  // for items.
  EXPECT_EQ(Pm->IndexOfItem("Notepad"), 2);
  EXPECT_EQ(Pm->IndexOfItem("notepad"), -1);
  EXPECT_EQ(Pm->IndexOfItem("Tools"), -1);  // line 0 is the group, not an item

  // Replacing Editor removes it, so Notepad moves up from index 2 to 1.
  Pm->ReplaceItem("Editor");
  EXPECT_EQ(Pm->ItemCount(), 1);
  EXPECT_EQ(Pm->IndexOfItem("Notepad"), 1);

  // Another client of the same machine sees what this one made.
  TProgramManager* other = TProgramManager::Create(nullptr);
  other->SelectGroup("tools");
  EXPECT_EQ(other->ItemName(1), "Notepad");
  vcl::Free(other);
}

// With no current group, AddItem and ReplaceItem send nothing, and an empty name creates no group.
TEST_F(ProgramManagerTest, NothingIsSentWithoutAGroup) {
  Pm->AddItem("C:\\a.exe", "A", "", 0, "", "");  // nothing selected yet
  Pm->ReplaceItem("A");
  Pm->CreateGroup("");
  EXPECT_TRUE(Groups().empty());

  Pm->CreateGroup("Tools");
  Pm->CreateGroup("");
  EXPECT_EQ(Pm->CurrentGroup(), "Tools");

  // Selecting a group that does not exist clears both the current group and the listing. The
  // AddItem that follows is dropped, which the empty Tools group later confirms.
  Pm->SelectGroup("Missing");  // no listing: no current group, so AddItem does nothing
  EXPECT_EQ(Pm->CurrentGroup(), "");
  EXPECT_EQ(Pm->Lines()->Count(), 0);
  Pm->AddItem("C:\\a.exe", "A", "", 0, "", "");
  Pm->SelectGroup("Tools");
  EXPECT_EQ(Pm->ItemCount(), 0);
}

// The machine is set up to fail the link. CreateGroup throws EAIPMCannotOpen and leaves Connected
// false, and a later GetGroups tries the link again and throws the same class.
TEST(ProgramManagerMissing, CannotOpenAndTriesAgain) {
  tests::TempMachine machine("nt4", {{"Faults", "ProgramManager", "1"}});
  TProgramManager* pm = TProgramManager::Create(nullptr);
  EXPECT_THROW(pm->CreateGroup("Tools"), engine::EAIPMCannotOpen);
  EXPECT_FALSE(pm->Connected());
  vcl::TStringList* list = vcl::TStringList::Create();
  try {
    pm->GetGroups(list);
    ADD_FAILURE() << "no exception";
  } catch (const engine::EAI& e) {
    EXPECT_STREQ(e.ClassName(), "EAIPMCannotOpen");
    EXPECT_EQ(e.Message(), "The TProgramManager object was unable to establish a link with Program Manager");
  }
  vcl::Free(list);
  vcl::Free(pm);
}

// Names with quotes, brackets and commas are the names of groups and items; none of
// them reaches Program Manager as a command of its own.
TEST_F(ProgramManagerTest, QuotesAndBracketsStayInsideTheirArgument) {
  // Group and item names holding quotes, brackets and commas are created and listed exactly as
  // given, and no other group is touched.
  Pm->CreateGroup("Tools");
  const std::string evilGroup = "Bad\")][DeleteGroup(\"Tools";
  Pm->CreateGroup(evilGroup);
  EXPECT_EQ(Groups(), (std::vector<std::string>{"Tools", evilGroup}));
  EXPECT_EQ(Pm->CurrentGroup(), evilGroup);

  const std::string evilItem = "x)][DeleteGroup(Tools)][AddItem(y";
  Pm->AddItem("C:\\a \"b\".exe", evilItem, "C:\\i,c.ico", 0, "C:\\", "");
  EXPECT_EQ(Groups(), (std::vector<std::string>{"Tools", evilGroup}));
  ASSERT_EQ(Pm->ItemCount(), 1);
  EXPECT_EQ(Pm->ItemName(1), evilItem);
  Pm->ReplaceItem(evilItem);
  EXPECT_EQ(Pm->ItemCount(), 0);
  EXPECT_EQ(Groups().size(), 2u);

  // The server is called directly with malformed macros. It refuses an unterminated quote, a quote
  // inside a bare argument, an unknown command, trailing text, missing brackets and the empty
  // string, and the groups stay as they were.
  win::DdeServer* server = win::FindDdeServer("progman", "PROGMAN");
  ASSERT_NE(server, nullptr);
  for (const char* refused : {"[CreateGroup(\"A)]", "[CreateGroup(A\"B)]", "[CreateGroup(A)][Bogus()]",
                              "[DeleteGroup(Tools)] junk", "CreateGroup(A)", ""})
    EXPECT_FALSE(server->Execute(refused)) << refused;
  EXPECT_EQ(Groups(), (std::vector<std::string>{"Tools", evilGroup}));
  // A well-formed macro is accepted, and the quoted name matches Tools regardless of case.
  EXPECT_TRUE(server->Execute("[DeleteGroup(\"tools\")]"));
  EXPECT_EQ(Groups(), (std::vector<std::string>{evilGroup}));
}

// A text that merely begins and ends with a quote is not one argument: an unterminated
// quote would run on into the next arguments, and those could close it and start a
// command of their own.
TEST_F(ProgramManagerTest, ATextThatIsNotOneQuotedArgumentCannotStartACommand) {
  // The command and icon texts start and end with a quote but hold inner quotes too. Each still
  // reaches the server as one argument, so both groups survive and only one item is added.
  Pm->CreateGroup("Tools");
  Pm->CreateGroup("Main");
  const std::string name = "\")][DeleteGroup(Tools)][AddItem(b,\"";
  Pm->AddItem("\"a\"\"", name, "\"\"\"", 0, "", "");
  EXPECT_EQ(Groups(), (std::vector<std::string>{"Tools", "Main"}));
  ASSERT_EQ(Pm->ItemCount(), 1);

  // Quoted arguments, with blanks around them, pass as the caller gave them.
  Pm->AddItem("\"C:\\My Tools\\x.exe\" ", "X", "", 0, " \"C:\\My Tools\"", "");
  ASSERT_EQ(Pm->ItemCount(), 2);
  EXPECT_EQ(Pm->ItemCommandLine(2), "C:\\My Tools\\x.exe");
  EXPECT_EQ(Pm->ItemDefaultDir(2), "C:\\My Tools");
}

// A command path of more than 260 characters makes the macro too long. AddItem throws
// EAIPMCannotAddItem carrying the group and item names, and nothing is added.
TEST_F(ProgramManagerTest, AMacroTooLongIsRefusedWhole) {
  Pm->CreateGroup("Tools");
  const std::string longPath = "C:\\" + std::string(260, 'x') + ".exe";
  try {
    Pm->AddItem(longPath, "Long 50%", "", 0, "", "");
    ADD_FAILURE() << "no exception";
  } catch (const engine::EAIPMCannotAddItem& e) {
    EXPECT_EQ(e.GroupName, "Tools");
    EXPECT_EQ(e.ItemName, "Long 50%");
    // rfind with a start of 0 tests for a prefix. The percent sign in "Long 50%" must appear
    // literally in the message.
    EXPECT_EQ(e.Message().rfind("The TProgramManager object was unable to add the following program item: Long 50% "
                                "to the following group: Tools. The arguments passed to  Program Manager were: [AddItem(",
                                0),
              0u);
  }
  EXPECT_EQ(Pm->CurrentGroup(), "Tools");
  EXPECT_EQ(Pm->ItemCount(), 0);
  EXPECT_EQ(Pm->Lines()->Count(), 1);
}

// One leading quote and one trailing quote are stripped independently, so a lone quote and a pair
// both give an empty text.
TEST(ProgramManagerQuotes, RemoveQuotes) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"Setup\"", "Setup"}, {"\"", ""}, {"\"\"", ""}, {"\"a", "a"}, {"a\"", "a"}, {"a", "a"}, {"", ""}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(engine::RemoveQuotes(text), expected) << text;
}

}  // namespace
