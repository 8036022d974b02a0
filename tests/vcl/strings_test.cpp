/*
 * Unit tests for the string list, the untyped pointer list and the application's message
 * dispatcher; every test makes its objects with Create and releases them with Free. The string
 * list tests follow associated objects through edits, and check line splitting, sorting under each
 * duplicate policy, name=value lines, stream round trips, Assign and comma text. The last test
 * checks the order in which posted messages and their exceptions reach the handlers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/application.h"
#include "vcl/graphics.h"
#include "vcl/list.h"
#include "vcl/streams.h"
#include "vcl/string_list.h"

namespace {

using namespace vcl;

// Copies every line in index order through Count and operator[], so one expectation can compare a
// whole list.
std::vector<std::string> Items(const TStrings& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s[i]);
  return out;
}

using V = std::vector<std::string>;

TEST(StringList, EditsKeepObjectsWithTheirLines) {
  TStringList* list = TStringList::Create();
  TObject* tag = TPersistent::Create();
  list->Add("b");
  list->AddObject("c", tag);
  // After the insert the lines are a, b, c with the tag on c; moving index 2 to 0 must carry the
  // tag along, as the check below shows.
  list->Insert(0, "a");
  list->Move(2, 0);  // c a b
  EXPECT_EQ(Items(*list), (V{"c", "a", "b"}));
  EXPECT_EQ(list->Objects(0), tag);
  // Swapping the ends gives b a c, so the tag now sits at index 2.
  list->Exchange(0, 2);
  EXPECT_EQ(Items(*list), (V{"b", "a", "c"}));
  EXPECT_EQ(list->IndexOfObject(tag), 2);
  // Put replaces only the text; the object stays attached to the line.
  list->Put(2, "C");
  EXPECT_EQ(list->Objects(2), tag);
  // Deleting b leaves a and C.
  list->Delete(0);
  EXPECT_EQ(list->IndexOf("c"), 1);  // without case
  // Text ends every line, the last one included, with CR LF.
  EXPECT_EQ(list->Text(), "a\r\nC\r\n");
  try {
    // With two lines, index 2 is one past the end; the message names the bad index.
    list->Get(2);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (2)");
  }
  // Inserting at 3 into a two-line list is refused.
  EXPECT_THROW(list->Insert(3, "x"), EStringListError);
  list->Free();
  tag->Free();
}

TEST(StringList, TextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    const char* text;
    V lines;
  } cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"", {}},
  };
  TStringList* list = TStringList::Create();
  // One list serves every case because SetText replaces all lines. A break at the very end adds no
  // empty line, a lone CR LF gives one empty line, and empty text gives none.
  for (const Case& c : cases) {
    list->SetText(c.text);
    EXPECT_EQ(Items(*list), c.lines) << c.text;
  }
  list->Free();
}

TEST(StringList, SortedListsOrderWithoutCaseAndApplyDuplicates) {
  TStringList* list = TStringList::Create();
  list->Add("beta");
  list->Add("Alpha");
  list->Add("gamma");
  // Turning sorting on reorders the existing lines, ignoring case, so Alpha comes first.
  list->SetSorted(true);
  EXPECT_EQ(Items(*list), (V{"Alpha", "beta", "gamma"}));
  EXPECT_EQ(list->Add("BETA"), 1);  // dupIgnore: the existing line's index
  // The default policy added nothing.
  EXPECT_EQ(list->Count(), 3);
  list->SetDuplicates(dupAccept);
  list->Add("Beta");
  list->Add("delta");
  EXPECT_EQ(Items(*list), (V{"Alpha", "Beta", "beta", "delta", "gamma"}));  // before its equal
  // On a sorted list IndexOf returns the first of the equal lines.
  EXPECT_EQ(list->IndexOf("BETA"), 1);
  list->SetDuplicates(dupError);
  EXPECT_THROW(list->Add("GAMMA"), EStringListError);
  // Put and Insert throw here even with x, which equals no line, so these throws do not depend on
  // a duplicate.
  EXPECT_THROW(list->Put(0, "x"), EStringListError);
  EXPECT_THROW(list->Insert(0, "x"), EStringListError);
  list->Free();
}

TEST(StringList, NamesAndValues) {
  TStringList* list = TStringList::Create();
  // Values takes everything after the first equals sign and matches the name without case; a line
  // with no equals sign has no name.
  list->SetText("Path=C:\\x\nnoequals\nmode=fast=yes\n");
  EXPECT_EQ(list->Values("PATH"), "C:\\x");
  EXPECT_EQ(list->Values("mode"), "fast=yes");
  EXPECT_EQ(list->Values("noequals"), "");
  EXPECT_EQ(list->IndexOfName("Mode"), 2);
  EXPECT_EQ(list->Names(1), "");
  // A replaced value rewrites the whole line with the name as passed, so Path becomes path; an
  // unknown name appends a new line.
  list->SetValues("path", "D:\\y");
  list->SetValues("new", "1");
  list->SetValues("mode", "");  // an empty value deletes the line
  EXPECT_EQ(Items(*list), (V{"path=D:\\y", "noequals", "new=1"}));
  list->Free();
}

TEST(StringList, StreamsAssignAndChangeEvents) {
  TStringList* source = TStringList::Create();
  source->SetText("one\ntwo");
  TMemoryStream* stream = TMemoryStream::Create();
  // SaveToStream writes Text, so two lines given with LF come back with CR LF.
  source->SaveToStream(*stream);
  stream->SetPosition(0);
  EXPECT_EQ(stream->ReadRemaining(), "one\r\ntwo\r\n");

  TStringList* copy = TStringList::Create();
  int changes = 0;
  copy->OnChange = [&](TObject*) { ++changes; };
  stream->SetPosition(0);
  // The position must be rewound after the read above, or the load would see nothing.
  copy->LoadFromStream(*stream);
  EXPECT_EQ(changes, 1);  // one change for the whole update
  EXPECT_TRUE(copy->Equals(*source));
  // Each edit outside an update fires OnChange once.
  copy->Add("three");
  EXPECT_EQ(changes, 2);
  copy->Assign(source);
  EXPECT_EQ(Items(*copy), (V{"one", "two"}));
  TFont* font = TFont::Create();
  try {
    // Assigning from an unrelated class throws EConvertError naming both classes.
    copy->Assign(font);
    FAIL();
  } catch (const rtl::EConvertError& e) {
    EXPECT_STREQ(e.what(), "Cannot assign a TFont to a TStringList");
  }
  // Spaces after a comma are skipped, quotes group text containing spaces, and a doubled quote
  // stands for one quote; on output only the items that need it are quoted.
  copy->SetCommaText("a, \"b c\",\"d\"\"e\"");
  EXPECT_EQ(Items(*copy), (V{"a", "b c", "d\"e"}));
  EXPECT_EQ(copy->CommaText(), "a,\"b c\",\"d\"\"e\"");
  font->Free();
  copy->Free();
  stream->Free();
  source->Free();
}

TEST(List, KeepsUntypedReferencesAndChecksIndexes) {
  TList* list = TList::Create();
  int a = 0, b = 0, c = 0;
  list->Add(&a);
  list->Add(nullptr);
  list->Add(&b);
  list->Insert(0, &c);
  EXPECT_EQ(list->IndexOf(&b), 3);
  // Pack drops the null, leaving c a b.
  list->Pack();
  EXPECT_EQ(list->Count(), 3);
  // Moving c from the front to index 2 gives a b c.
  list->Move(0, 2);
  EXPECT_EQ(list->Last(), &c);
  // Remove returns the index the item had, or -1 when it is absent.
  EXPECT_EQ(list->Remove(&a), 0);
  EXPECT_EQ(list->Remove(&a), -1);
  try {
    list->Get(5);
    FAIL();
  } catch (const rtl::EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (5)");
  }
  list->Free();
}

TEST(Application, HandlersAndPostedMessagesGoThroughTheDispatcher) {
  ASSERT_NE(Application, nullptr);
  std::vector<std::string> seen;
  Application->OnException = [&](TObject*, rtl::Exception& e) { seen.push_back("error: " + e.Message()); };
  // This message throws after posting another; the expected order shows the new message runs after
  // those already queued, within the same ProcessMessages call.
  Application->PostMessage([&] {
    seen.push_back("first");
    Application->PostMessage([&] { seen.push_back("posted meanwhile"); });
    throw rtl::EConvertError("bad");
  });
  Application->PostMessage([&] { rtl::Abort(); });  // silent
  // A thrown value that is not an exception reaches OnException as one whose message is Unknown
  // exception.
  Application->PostMessage([&] { throw 42; });
  Application->ProcessMessages();
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "error: bad", "error: Unknown exception",
                                            "posted meanwhile"}));

  Application->OnException = nullptr;
  std::string shown;
  Application->ShowExceptionHook = [&](const rtl::Exception& e) { shown = e.Message(); };
  // With OnException cleared, an exception from Dispatch goes to ShowExceptionHook.
  Application->Dispatch([] { throw rtl::EListError("unhandled"); });
  EXPECT_EQ(shown, "unhandled");
  Application->ShowExceptionHook = nullptr;
  // None of these exceptions ended the application.
  EXPECT_FALSE(Application->Terminated());
}

}  // namespace
