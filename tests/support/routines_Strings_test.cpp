/*
 * Table-driven checks of the helpers that split separator-delimited fields and shape paths and
 * file names. A separator that ends the text closes the last field rather than opening an empty
 * one, and the count, extract and split cases all rely on this. Each failure prints the input it
 * came from.
 */
#include "support/routines_Strings.h"

#include <gtest/gtest.h>

#include <vector>

#include "vcl/string_list.h"

namespace support {
namespace {

TEST(CountFieldsTest, CountsSeparatorsPlusAnUnterminatedLastField) {
  struct Case { const char* text; char sep; int expected; };
  // A trailing separator adds no field, but empty fields before or between separators count:
  // "a;;b" has 3, ";" has 1 and empty text has 0.
  for (const Case& c : std::initializer_list<Case>{
           {"", ';', 0}, {"a", ';', 1}, {"a;b", ';', 2}, {"a;b;", ';', 2},
           {";", ';', 1}, {"a;;b", ';', 3}, {"a,b,", ',', 2}, {"a;b", ',', 1}}) {
    EXPECT_EQ(CountFields(c.text, c.sep), c.expected) << "'" << c.text << "'";
  }
}

TEST(ExtractFieldTest, PicksTheNthFieldCountingFromOne) {
  struct Case { const char* text; int n; char sep; const char* expected; };
  // Numbering starts at one. Zero and negative numbers give the first field, and any number past
  // the last field gives empty text, as 4 does for "1.2.3".
  for (const Case& c : std::initializer_list<Case>{
           {"1.2.3", 1, '.', "1"}, {"1.2.3", 2, '.', "2"}, {"1.2.3", 3, '.', "3"},
           {"1.2.3", 4, '.', ""}, {"1.2.3", 0, '.', "1"}, {"1.2.3", -5, '.', "1"},
           {"a;b;", 2, ';', "b"}, {"a;b;", 3, ';', ""}, {"a;b;", 4, ';', ""},
           {";a", 1, ';', ""}, {";a", 2, ';', "a"}, {"a;;b", 2, ';', ""},
           {"45;Please insert disk", 2, ';', "Please insert disk"},
           {"", 1, ';', ""}, {"no separator", 1, ';', "no separator"},
           {"no separator", 2, ';', ""}}) {
    EXPECT_EQ(ExtractField(c.text, c.n, c.sep), c.expected)
        << "'" << c.text << "' field " << c.n;
  }
}

TEST(SplitToListTest, ReplacesTheListWithEveryField) {
  struct Case { const char* text; std::vector<AnsiString> lines; };
  vcl::TStringList* list = vcl::TStringList::Create();
  for (const Case& c : std::initializer_list<Case>{
           {"", {}},
           {"x;;y", {"x", "", "y"}},
           {"a;b;", {"a", "b"}},
           {";", {""}},
           {";;", {"", ""}},
           {"C:\\Windows;C:\\Windows\\System", {"C:\\Windows", "C:\\Windows\\System"}}}) {
    // A line left from before must be gone after each split, so SplitToList replaces the list's
    // contents. ";;" yields two empty lines because the final separator only closes the second
    // field.
    list->Add("left from before");
    SplitToList(c.text, ';', list);
    std::vector<AnsiString> lines;
    for (int i = 0; i < list->Count(); ++i) lines.push_back(list->Get(i));
    EXPECT_EQ(lines, c.lines) << "'" << c.text << "'";
  }
  vcl::Free(list);
}

TEST(TrailingBackslashTest, AddsAndRemovesAtMostOne) {
  struct Case { const char* path; const char* added; const char* removed; };
  // At most one backslash is added or removed: "C:\dir\\" keeps one of its two, and "\" alone
  // becomes empty.
  for (const Case& c : std::initializer_list<Case>{
           {"", "", ""},
           {"C:\\", "C:\\", "C:"},
           {"C:\\Program Files", "C:\\Program Files\\", "C:\\Program Files"},
           {"C:\\dir\\\\", "C:\\dir\\\\", "C:\\dir\\"},
           {"\\", "\\", ""}}) {
    EXPECT_EQ(AddTrailingBackslash(c.path), c.added) << c.path;
    EXPECT_EQ(RemoveTrailingBackslash(c.path), c.removed) << c.path;
  }
}

TEST(TextAfterColonTest, DropsEverythingUpToTheFirstColon) {
  struct Case { const char* path; const char* expected; };
  // A path with no colon, such as a UNC path, gives empty text; only the first colon counts, so
  // "a:b:c" gives "b:c".
  for (const Case& c : std::initializer_list<Case>{
           {"C:\\Program Files", "\\Program Files"},
           {"\\\\server\\share\\dir", ""},
           {"", ""},
           {"C:", ""},
           {"a:b:c", "b:c"}}) {
    EXPECT_EQ(TextAfterColon(c.path), c.expected) << c.path;
  }
}

TEST(MakeValidFileNameTest, ReplacesSlashesAndDropsReservedCharacters) {
  struct Case { AnsiString text; AnsiString expected; };
  // Slashes become dashes, and the quote and *:;<>?\| are dropped. The tab, the control byte and
  // the byte above 127 in the five-byte case pass through unchanged.
  for (const Case& c : std::initializer_list<Case>{
           {"server/pub/files", "server-pub-files"},
           {"C:\\a|b", "Cab"},
           {"\"*:;<>?\\|", ""},
           {"ftp.example 1-2_3", "ftp.example 1-2_3"},
           {AnsiString("a\tb\x01\xE9", 5), AnsiString("a\tb\x01\xE9", 5)},
           {"//", "--"}}) {
    AnsiString result = MakeValidFileName(c.text);
    EXPECT_EQ(result, c.expected) << c.text;
    // Whatever the input, no forward slash survives in the result.
    EXPECT_EQ(result.find('/'), AnsiString::npos);
  }
}

}  // namespace
}  // namespace support
