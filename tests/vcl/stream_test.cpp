/*
 * Tests reading and writing the text form of component trees. Load writes text into a memory
 * stream and reads it into a new TTestRoot, and Save writes a root back out. The fixture classes
 * record setter calls, Loaded calls and destructions in trace, which the tests compare in order.
 * The cases cover each kind of value, when references resolve, a round trip through the writer,
 * references cleared when components are freed, and the exact messages for input that cannot be
 * read or written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/vcl/fixtures.h"
#include "vcl/owned.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "vcl/writer.h"

namespace {

using namespace vcl;
using fixtures::trace;
using fixtures::TTestRoot;
using fixtures::TWidget;
using fixtures::TWidgetItem;
using Lines = std::vector<std::string>;

// The text form as the writer produces it: reading and writing it gives it back.
const char* const kDefinition = R"(object Root1: TTestRoot
  object First: TWidget
    Tag = 7
    Count = -3
    Enabled = False
    Shape = shTriangle
    Shapes = [shCircle, shTriangle]
    Color = clNavy
    Ratio = 1.25
    Caption = 'It''s '#233't'
    Font.Charset = EASTEUROPE_CHARSET
    Font.Color = clRed
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold, fsItalic]
    ParentFont = False
    Lines.Strings = (
      'one'
      'two')
    Partner = Second
    Items = <
      item
        Caption = 'a'
        Target = Second
      end
      item
        Caption = 'b'
        Target = First
      end>
    OnPing = WidgetPing
    UniqueID = 5
    Blob = {
      00FF10}
    object Inner: TWidget
      Partner = First
    end
  end
  object Second: TWidget
    Color = 15234048
    Partner = First
  end
end
)";

// The writer ends lines with CR LF while kDefinition uses bare LF, so the CRs are dropped before
// comparing.
std::string WithoutCR(std::string text) {
  std::erase(text, '\r');
  return text;
}

// Owned holds both the stream and the root, so a read that throws frees them; release hands the
// loaded root to the caller, who must Free it.
TTestRoot* Load(const std::string& text) {
  vcl::Owned<TMemoryStream> stream(TMemoryStream::Create());
  stream->WriteString(text);
  stream->SetPosition(0);
  vcl::Owned<TTestRoot> root(TTestRoot::Create(nullptr));
  ReadComponentText(*stream, root.get());
  return root.release();
}

// Rewinds after writing so that ReadRemaining returns the whole text.
std::string Save(TComponent* root) {
  vcl::Owned<TMemoryStream> stream(TMemoryStream::Create());
  WriteComponentText(*stream, root);
  stream->SetPosition(0);
  return stream->ReadRemaining();
}

class Streams : public ::testing::Test {
protected:
  // Registering the fixture classes lets the reader find them by class name; trace is cleared so
  // each test sees only its own entries.
  void SetUp() override {
    fixtures::RegisterFixtureClasses();
    trace.clear();
  }
};

TEST_F(Streams, LoadsEveryKindOfValue) {
  TTestRoot* root = Load(kDefinition);
  auto* first = static_cast<TWidget*>(root->FindComponent("First"));
  auto* second = static_cast<TWidget*>(root->FindComponent("Second"));
  auto* inner = static_cast<TWidget*>(root->FindComponent("Inner"));
  ASSERT_TRUE(first && second && inner);
  EXPECT_EQ(root->Name(), "Root1");
  // Reading First also sets the root's published field of that name.
  EXPECT_EQ(root->First, first);  // the published field
  EXPECT_EQ(first->Tag(), 7);
  EXPECT_EQ(first->Count, -3);
  EXPECT_FALSE(first->Enabled);
  EXPECT_EQ(first->Shape, fixtures::shTriangle);
  EXPECT_EQ(first->Shapes, (fixtures::TShapes{fixtures::shCircle, fixtures::shTriangle}));
  EXPECT_EQ(first->Color, clNavy);
  EXPECT_EQ(second->Color, 15234048);
  EXPECT_DOUBLE_EQ(first->Ratio, 1.25);
  // The doubled quote reads as one quote, and #233 as the single byte 0xE9.
  EXPECT_EQ(first->Caption, "It's \xE9t");
  EXPECT_EQ(first->Font()->Name(), "Arial");
  EXPECT_EQ(first->Font()->Charset(), 238);
  EXPECT_EQ(first->Font()->Size(), 10);
  EXPECT_EQ(first->Font()->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(first->Lines()->Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(first->UniqueID, 5);
  // The hex text gives three bytes, the first of them zero, so the expected string is built with
  // an explicit length.
  EXPECT_EQ(first->Blob, std::string("\x00\xFF\x10", 3));
  // Second's text sets no UniqueID, so it keeps -1.
  EXPECT_EQ(second->UniqueID, -1);
  ASSERT_EQ(first->Items()->Count(), 2);
  EXPECT_EQ(static_cast<TWidgetItem*>(first->Items()->Items(0))->Target, second);
  // Inner is written inside First yet is owned by the root; First becomes its parent component.
  EXPECT_EQ(inner->Owner(), root);
  EXPECT_EQ(inner->GetParentComponent(), first);
  ASSERT_TRUE(first->OnPing.Assigned());
  // The handler reports its sender, so the trace names First.
  first->OnPing(first);
  EXPECT_EQ(trace.back(), "ping from First");
  root->Free();
}

// An event is assigned only with a handler; a copy keeps the handler and the published
// method it was bound to when the original changes.
TEST_F(Streams, EventsAreAssignedOnlyWithAHandlerAndCopiesKeepTheirs) {
  // A default event, one made from nullptr and one made from an empty std::function are all
  // unassigned, carry no method info and throw when called.
  for (const TNotifyEvent& empty : {TNotifyEvent(), TNotifyEvent(nullptr),
                                    TNotifyEvent(std::function<void(TObject*)>())}) {
    EXPECT_FALSE(empty.Assigned());
    EXPECT_EQ(nullptr, empty.Method().Info);
    EXPECT_THROW(empty(nullptr), std::bad_function_call);
  }
  vcl::Owned<TTestRoot> root(TTestRoot::Create(nullptr));
  root->SetName("Root1");
  // Method lookup by name ignores case.
  const TMethodInfo* ping = FindMethod(root->ClassType(), "widgetping");
  ASSERT_NE(nullptr, ping);
  TNotifyEvent bound(root.get(), *ping);
  const TNotifyEvent copy = bound;
  // Assigning a lambda drops the method info from bound, while copy still holds the root and the
  // published method.
  bound = [](TObject*) { trace.push_back("lambda"); };
  EXPECT_EQ(root.get(), copy.Method().Data);
  EXPECT_EQ(ping, copy.Method().Info);
  EXPECT_EQ(nullptr, bound.Method().Info);
  // The copy calls the published method, which reports the root it was passed.
  copy(root.get());
  bound(root.get());
  EXPECT_EQ((Lines{"ping from Root1", "lambda"}), trace);
}

TEST_F(Streams, ResolvesReferencesAtOnceOrAfterTheStreamThenCallsLoadedInCreationOrder) {
  TTestRoot* root = Load(kDefinition);
  // References to components already read are set at once in stream order: item b, Inner and
  // Second all point back to First. Forward references, First.Partner and item a to Second, are
  // set only once the stream ends. Loaded then runs for the root and each component in creation
  // order, all of them still flagged as loading.
  EXPECT_EQ(trace, (Lines{"item b.Target=First", "Inner.Partner=First", "Second.Partner=First",
                          "First.Partner=Second", "item a.Target=Second", "loaded Root1 (loading)",
                          "loaded First (loading)", "loaded Inner (loading)", "loaded Second (loading)"}));
  // After Load returns, no component keeps csLoading.
  for (int i = 0; i < root->ComponentCount(); ++i)
    EXPECT_FALSE(root->Components(i)->ComponentState().Contains(csLoading));
  root->Free();
}

TEST_F(Streams, RoundTripsThroughTheWriter) {
  TTestRoot* root = Load(kDefinition);
  std::string written = Save(root);
  // The written text must use CR LF, match kDefinition otherwise, and come out unchanged when
  // loaded and saved a second time.
  EXPECT_NE(written.find("\r\n"), std::string::npos);
  EXPECT_EQ(WithoutCR(written), kDefinition);
  TTestRoot* again = Load(written);
  EXPECT_EQ(Save(again), written);
  again->Free();
  root->Free();
}

TEST_F(Streams, FreeingAComponentClearsTheReferencesTheStreamMade) {
  TTestRoot* root = Load(kDefinition);
  auto* first = static_cast<TWidget*>(root->FindComponent("First"));
  // Freeing Second clears both the Partner and the item Target that the stream pointed at it.
  root->FindComponent("Second")->Free();
  EXPECT_EQ(first->Partner(), nullptr);
  EXPECT_EQ(static_cast<TWidgetItem*>(first->Items()->Items(0))->Target, nullptr);
  first->Free();
  // Freeing First also clears the root's published field.
  EXPECT_EQ(root->First, nullptr);
  EXPECT_EQ(root->ComponentCount(), 1);  // Inner, owned by the root, stays
  root->Free();
}

TEST_F(Streams, LoadedSkipsAComponentFreedByAnEarlierLoaded) {
  TTestRoot* root = Load(
      "object Root1: TTestRoot\n  object A: TWidget\n    Victim = C\n  end\n"
      "  object B: TWidget\n  end\n  object C: TWidget\n  end\nend\n");
  // C is destroyed after A's Loaded and before B's; C's own Loaded never runs, and two components
  // remain.
  EXPECT_EQ(trace, (Lines{"loaded Root1 (loading)", "loaded A (loading)", "destroy C", "loaded B (loading)"}));
  EXPECT_EQ(root->ComponentCount(), 2);
  root->Free();
}

TEST_F(Streams, AReferenceStillPendingDiesWithItsObject) {
  // The first item of Items, waiting for Later, is cleared away by the second assignment;
  // A, waiting for Later too, is freed by B's setter.
  TTestRoot* root = Load(
      "object Root1: TTestRoot\n"
      "  object A: TWidget\n    Partner = Later\n"
      "    Items = <\n      item\n        Caption = 'gone'\n        Target = Later\n      end>\n"
      "    Items = <\n      item\n        Caption = 'kept'\n      end>\n  end\n"
      "  object B: TWidget\n    Disposed = A\n  end\n"
      "  object Later: TWidget\n  end\nend\n");
  // B's Disposed setter frees A during the read, before Later exists, so A's pending references to
  // Later are never set: no setter appears in the trace and A is gone.
  EXPECT_EQ(root->FindComponent("A"), nullptr);
  EXPECT_EQ(trace, (Lines{"destroy A", "loaded Root1 (loading)", "loaded B (loading)", "loaded Later (loading)"}));
  root->Free();

  root = Load(
      "object Root1: TTestRoot\n  object A: TWidget\n"
      "    Items = <\n      item\n        Caption = 'gone'\n        Target = Later\n      end>\n"
      "    Items = <\n      item\n        Caption = 'kept'\n      end>\n  end\n"
      "  object Later: TWidget\n  end\nend\n");
  auto* a = static_cast<TWidget*>(root->FindComponent("A"));
  ASSERT_EQ(a->Items()->Count(), 1);
  // The second Items assignment replaced the item that waited for Later; the kept item has no
  // Target, and nothing is set after the stream.
  EXPECT_EQ(static_cast<TWidgetItem*>(a->Items()->Items(0))->Target, nullptr);
  root->Free();
}

TEST_F(Streams, TheWriterRefusesWhatTheReaderCouldNotReadBack) {
  TTestRoot* other = TTestRoot::Create(nullptr);
  other->SetName("Other");
  auto* foreign = TWidget::Create(other);
  foreign->SetName("Foreign");
  auto* unowned = TWidget::Create(nullptr);
  unowned->SetName("Unowned");
  struct Case {
    std::function<void(TWidget*)> set;
    const char* message;
  } cases[] = {
      {[&](TWidget* w) { w->SetPartner(foreign); }, "Cannot write Partner: Foreign does not belong to Root1"},
      {[&](TWidget* w) { w->SetPartner(unowned); }, "Cannot write Partner: Unowned does not belong to Root1"},
      {[](TWidget* w) { w->Ratio = std::numeric_limits<double>::infinity(); },
       "Cannot write the floating point value INF"},
      {[](TWidget* w) { w->Ratio = std::nan(""); }, "Cannot write the floating point value NaN"},
  };
  // Each case loads a fresh root, spoils First with one setting and expects Save to throw
  // EWriteError with the exact message.
  for (const Case& c : cases) {
    TTestRoot* root = Load("object Root1: TTestRoot\n  object First: TWidget\n  end\nend\n");
    c.set(root->First);
    try {
      Save(root);
      ADD_FAILURE() << c.message;
    } catch (const rtl::EWriteError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    root->Free();
  }
  // unowned has no owner, so it is freed on its own.
  unowned->Free();
  other->Free();
}

TEST_F(Streams, ABadStreamNamesItsLine) {
  const std::string head = "object R: TTestRoot\n  object X: TWidget\n";
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"object R: TTestRoot\n  object X: TNope\n  end\nend\n", "Class TNope not found on line 2"},
      {head + "    Bogus = 1\n  end\nend\n", "Property Bogus does not exist on line 3"},
      {head + "    Font.Nothing = 1\n  end\nend\n", "Property Font.Nothing does not exist on line 3"},
      {head + "    Count = 'x'\n  end\nend\n", "Invalid property value on line 3: Count = 'x'"},
      {head + "    Shape = shHexagon\n  end\nend\n",
       "Invalid property value on line 3: Shape = shHexagon (valid: shCircle, shSquare, shTriangle)"},
      {head + "    Shapes = [shCircle, shNone]\n  end\nend\n",
       "Invalid property value on line 3: Shapes = shNone (valid: shCircle, shSquare, shTriangle)"},
      {head + "    Enabled = Maybe\n  end\nend\n",
       "Invalid property value on line 3: Enabled = Maybe (valid: False, True)"},
      {head + "    Count = -$8000000000000000\n  end\nend\n",
       "Invalid property value on line 3: Count = -9223372036854775808"},
      {head + "    Caption = 'a'#$FFFFFFFF\n  end\nend\n", "Invalid string constant on line 3"},
      {head + "    Count = 1\n\n    Partner = Nobody\n  end\nend\n",
       "Unresolved reference to component Nobody on line 5"},
      {head + "    OnPing = NoHandler\n  end\nend\n", "Method NoHandler not found on line 3"},
      {head + "    OnPing = Mismatched\n  end\nend\n", "Method Mismatched does not match the event on line 3"},
      {head + "    Blob = {0F1}\n  end\nend\n", "Invalid binary value on line 3"},
      {head + "    Caption = 'abc\n  end\nend\n", "Unterminated string on line 3"},
      // A text that makes no tokens is refused before an earlier line's mistake.
      {head + "    Bogus = 1\n    Caption = 'abc\n  end\nend\n", "Unterminated string on line 4"},
      {head + "  end\n  object x: TWidget\n  end\nend\n", "A component named x already exists on line 4"},
      {head + "    Count = 1\n", "'end' expected on line 4"},
      {head + "  end\nend\nend\n", "End of file expected on line 5"},
  };
  for (const Case& c : cases) {
    try {
      // Free runs only if Load succeeds; a throwing Load has already freed its root.
      Load(c.text)->Free();
      ADD_FAILURE() << c.text;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
  }
}

TEST_F(Streams, AnInheritedRootReadsItsAncestorsResourceFirst) {
  // Creating TDerivedRoot reads the ancestor's resource first and its own after it: the name
  // BaseRoot comes from the ancestor, Tag 2 overrides the ancestor's 1, and Partner reaches Extra,
  // which only the derived part adds.
  auto* root = fixtures::TDerivedRoot::Create(nullptr);
  auto* first = static_cast<TWidget*>(root->FindComponent("First"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(root->Name(), "BaseRoot");
  EXPECT_EQ(root->Tag(), 2);
  EXPECT_EQ(first->Count, 2);
  EXPECT_EQ(first->Partner(), root->FindComponent("Extra"));
  EXPECT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(trace, (Lines{"First.Partner=Extra", "loaded BaseRoot (loading)", "loaded First (loading)",
                          "loaded Extra (loading)"}));
  root->Free();

  auto* base = fixtures::TBaseRoot::Create(nullptr);
  // The base class alone keeps Tag 1 and a single component.
  EXPECT_EQ(base->Tag(), 1);
  EXPECT_EQ(base->ComponentCount(), 1);
  base->Free();
}

TEST(Resources, OpenByNameAndType) {
  // The resource is found by name in any case; with no type given it holds the TBaseRoot text, and
  // writing to it throws EStreamError.
  TResourceStream* definition = TResourceStream::Create("tbaseroot");
  EXPECT_EQ(definition->ReadRemaining().rfind("object BaseRoot: TBaseRoot\r\n", 0), 0u);
  EXPECT_THROW(definition->WriteString("x"), rtl::EStreamError);
  definition->Free();

  TResourceStream* bitmap = TResourceStream::Create("SmallBitmap", "BITMAP");
  EXPECT_EQ(bitmap->Size(), 62);
  EXPECT_EQ(bitmap->ReadRemaining().substr(0, 2), "BM");
  bitmap->Free();
  try {
    // The same name under another type is not found, and the message repeats the name as it was
    // given.
    TResourceStream::Create("SMALLBITMAP", "RCDATA");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource SMALLBITMAP not found");
  }
}

}  // namespace
