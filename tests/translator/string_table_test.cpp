// String tables: the parse of entries, memos and comments, its messages, the edits
// that re-parse and the lookups.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "tests/common/temp_machine.h"
#include "translator/cmp_TLanguage.h"
#include "vcl/streams.h"

namespace translator {
namespace {

// Each test gets a fresh Polish language with no owner. Its Strings list holds the table text, and
// parsing fills the string and memo elements from it.
class StringTableTest : public testing::Test {
protected:
  void SetUp() override { language = TLanguage::Create(nullptr, vlPolish, "vrniPolish.txt", "BM_LANG_POLISH"); }
  void TearDown() override { vcl::Free(language); }

  // Sets the lines; returns the parse error, or the elements as
  // "S glid@line 'text'" and "M glid@line [a|b]" separated by blanks.
  AnsiString Parse(std::initializer_list<const char*> lines) {
    vcl::TStringList* source = vcl::TStringList::Create();
    for (const char* line : lines) source->Add(line);
    AnsiString result;
    try {
      // Assign parses once all lines are in, and a parse error escapes from this call.
      language->Strings()->Assign(source);
    } catch (const rtl::Exception& e) {
      // The source list is freed on both the error and the normal path.
      source->Free();
      return "error: " + e.Message();
    }
    source->Free();
    for (int i = 0; i < language->StringCount(); ++i) {
      TLanguageString* s = language->StringElements(i);
      // LineIndex is the zero-based line of the entry; for a memo it is the line of its # marker.
      result += rtl::Format("S %d@%d '%s' ", {s->GLID, s->LineIndex, s->Text});
    }
    for (int i = 0; i < language->MemoCount(); ++i) {
      TLanguageMemo* m = language->MemoElements(i);
      AnsiString lines;
      for (int j = 0; j < m->Lines->Count(); ++j) {
        if (j) lines += '|';
        lines += m->Lines->Get(j);
      }
      result += rtl::Format("M %d@%d [%s] ", {m->GLID, m->LineIndex, lines});
    }
    return rtl::TrimRight(result);
  }

  TLanguage* language;
};

TEST_F(StringTableTest, ParsesEntriesMemosAndComments) {
  struct Case {
    std::initializer_list<const char*> lines;
    const char* expected;
  };
  // Blanks around a line are trimmed, but those after the semicolon are kept, and only the first
  // field after the GLID is text. A GLID may be $ hex or signed, so $1F reads as 31. Blank,
  // tab-only and * lines are skipped yet still count for line indexes, which puts Cancel at 3. A
  // repeated GLID gives two entries.
  const Case cases[] = {
      {{"  5;Next >  "}, "S 5@0 'Next >'"},
      {{"7;Text;more;still"}, "S 7@0 'Text'"},
      {{"8;  blanks stay"}, "S 8@0 '  blanks stay'"},
      {{"$1F;hex", "-3;negative", "+4;signed"}, "S 31@0 'hex' S -3@1 'negative' S 4@2 'signed'"},
      {{"", "* Common strings for standard dialogs", "\t", "2;Cancel"}, "S 2@3 'Cancel'"},
      {{"1;one", "1;again"}, "S 1@0 'one' S 1@1 'again'"},
      {{"#45;anything here", " first ", "* a comment", "", "3;shaped like an entry", "#", "9;after"},
       "S 9@6 'after' M 45@0 [first|3;shaped like an entry]"},
      {{"#12", "only", "#", "#13;", "#"}, "M 12@0 [only] M 13@3 []"},
      {{"1;kept", "#9", "never closed"}, "S 1@0 'kept'"},
  };
  // A #GLID line opens a memo and anything after its number is ignored. Inside the memo, lines are
  // trimmed, comments and blanks are dropped, and entry-shaped lines are kept as text, up to a
  // lone #. A memo never closed is dropped without an error, and the entries before it stay.
  for (const Case& c : cases) EXPECT_EQ(Parse(c.lines), c.expected) << *c.lines.begin();
}

TEST_F(StringTableTest, InvalidLinesNameTheirIndexAndText) {
  const AnsiString noText = "does not have the proper format of GLID;Text";
  const AnsiString noNumber = "does not have the proper format of GLID;Text or .GLID;";
  struct Case {
    std::initializer_list<const char*> lines;
    AnsiString expected;
  };
  // A missing or blank text, or a missing GLID, gives the GLID;Text message. A GLID that does not
  // read as a number, even with just a blank before the semicolon, gives the .GLID; form. The
  // index is zero-based and the line is quoted trimmed. A lone # outside a memo has its own
  // message with its zero-based line.
  const Case cases[] = {
      {{"12"}, "The 0'th string (12) " + noText},
      {{"1;ok", "12;"}, "The 1'th string (12;) " + noText},
      {{"12;   "}, "The 0'th string (12;) " + noText},
      {{";Text"}, "The 0'th string (;Text) " + noText},
      {{"abc;Text"}, "The 0'th string (abc;Text) " + noNumber},
      {{"12 ;Text"}, "The 0'th string (12 ;Text) " + noNumber},
      {{"  #x;memo"}, "The 0'th string (#x;memo) " + noNumber},
      {{"#;memo"}, "The 0'th string (#;memo) " + noText},
      {{"1;a", "2;b", "", "#"}, "Found the end of memo marker # at line 3. Was not in a memo however"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.lines), "error: " + c.expected) << *c.lines.begin();
}

TEST_F(StringTableTest, AnErrorLeavesTheLinesButNoElements) {
  ASSERT_EQ(Parse({"1;one", "#2", "memo", "#"}), "S 1@0 'one' M 2@1 [memo]");
  // After a good parse, adding an invalid line re-parses, fails and clears every element, while
  // the list keeps all five lines.
  EXPECT_THROW(language->Strings()->Add("bad"), rtl::Exception);
  EXPECT_EQ(language->Strings()->Count(), 5);
  EXPECT_EQ(language->StringCount(), 0);
  EXPECT_EQ(language->MemoCount(), 0);
  EXPECT_EQ(language->FindStringByGLID(1), nullptr);
  language->Strings()->Delete(4);
  EXPECT_EQ(language->FindStringByGLID(1), nullptr);  // deleting does not parse
  // Add re-parses the whole list, now without the bad line, so the entries come back.
  language->Strings()->Add("3;mended");
  EXPECT_NE(language->FindStringByGLID(1), nullptr);
}

// A table loaded from a file or a stream, also through the string list's own
// interface, keeps every line and is parsed once at the end, so the error names the
// line that is wrong.
TEST_F(StringTableTest, LoadingKeepsAllLinesAndParsesOnce) {
  const AnsiString text = "1;one\r\nbad\r\n3;three\r\n4;four\r\n";
  tests::TempMachine machine;
  // The file is written through the machine's host path, so LoadFromFile can open it as
  // C:\table.txt.
  std::ofstream(machine.Host("C:\\table.txt"), std::ios::binary) << text;
  vcl::TMemoryStream* stream = vcl::TMemoryStream::Create();
  stream->Write(text.data(), static_cast<int64_t>(text.size()));
  vcl::TStrings* lines = language->Strings();
  const std::function<void()> loads[] = {
      [&]() { lines->LoadFromFile("C:\\table.txt"); },
      [&]() {
        // Write left the position at the end, so the stream is rewound before loading.
        stream->SetPosition(0);
        lines->LoadFromStream(*stream);
      },
  };
  for (const auto& load : loads) {
    // Each load starts from an empty list.
    lines->Clear();
    try {
      load();
      ADD_FAILURE() << "a table with an invalid line loaded";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), "The 1'th string (bad) does not have the proper format of GLID;Text or .GLID;");
    }
    EXPECT_EQ(lines->Count(), 4);
    EXPECT_EQ(language->StringCount(), 0);
    // A failed load leaves AutoParse on, so the edits that follow still parse.
    EXPECT_TRUE(language->AutoParse);
    lines->Delete(1);
    lines->Add("5;five");  // parses again, now without the bad line
    // Four entries: 1, 3 and 4 from the text, plus 5.
    EXPECT_EQ(language->StringCount(), 4);
  }
  stream->Free();
}

TEST_F(StringTableTest, LongTextsAreCutTo255Characters) {
  AnsiString text(300, 'x');
  // A y at index 254, the last kept character, shows the cut falls exactly at 255.
  text[254] = 'y';
  language->Strings()->Add("1;" + text);
  TLanguageString* entry = language->FindStringByGLID(1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Text, text.substr(0, 255));
  // Lookup compares against the stored, cut text, so the full 300 characters find nothing.
  EXPECT_EQ(language->FindStringByText(text), nullptr);
  EXPECT_EQ(language->FindStringByText(text.substr(0, 255)), entry);
}

TEST_F(StringTableTest, EditsReparseExceptDeleteWhichShiftsLineIndexes) {
  TLangFormatStrings* lines = language->Strings();
  lines->SetText("1;one\r\n2;two\r\n3;three\r\n4;four\r\n");
  // Delete does not parse: later LineIndex values drop by one and the deleted line's element
  // stays, so GLIDs 2 and 3 both sit at index 1.
  lines->Delete(1);
  EXPECT_EQ(language->FindStringByGLID(1)->LineIndex, 0);
  EXPECT_EQ(language->FindStringByGLID(2)->LineIndex, 1);  // the deleted line's element stays
  EXPECT_EQ(language->FindStringByGLID(3)->LineIndex, 1);
  EXPECT_EQ(language->FindStringByGLID(4)->LineIndex, 2);

  lines->Put(0, "9;changed in place");  // no parse
  EXPECT_NE(language->FindStringByGLID(1), nullptr);
  EXPECT_EQ(language->FindStringByGLID(9), nullptr);

  // Insert re-parses: GLID 2, whose line is gone, disappears, and the 9 written by Put becomes an
  // entry at index 1.
  lines->Insert(0, "0;zero");
  EXPECT_EQ(language->FindStringByGLID(2), nullptr);
  EXPECT_EQ(language->FindStringByGLID(9)->LineIndex, 1);
  // Move also re-parses, so GLID 0 is found at its new index 3.
  lines->Move(0, 3);
  EXPECT_EQ(language->FindStringByGLID(0)->LineIndex, 3);
  lines->Clear();
  EXPECT_EQ(language->StringCount(), 0);
}

TEST_F(StringTableTest, LookupsByTextIgnoreCaseAndByLinesCompareExactly) {
  // GLIDs 5 and 6 differ only in case, so the case-blind lookup returns the first, 5, while the
  // part "Next" alone finds nothing.
  language->Strings()->SetText("5;Next >\r\n6;NEXT >\r\n#7\r\nFirst line\r\nSecond\r\n#\r\n");
  EXPECT_EQ(language->FindStringByText("next >")->GLID, 5);
  EXPECT_EQ(language->FindStringByText("Next"), nullptr);

  vcl::TStringList* lines = vcl::TStringList::Create();
  lines->SetText("First line\r\nSecond");
  // Memo lookup needs every line equal exactly, so a lowercase letter or a trailing blank misses.
  EXPECT_EQ(language->FindMemoByLines(*lines)->GLID, 7);
  lines->Put(1, "second");
  EXPECT_EQ(language->FindMemoByLines(*lines), nullptr);
  lines->Put(1, "Second ");
  EXPECT_EQ(language->FindMemoByLines(*lines), nullptr);
  lines->Free();
}

}  // namespace
}  // namespace translator
