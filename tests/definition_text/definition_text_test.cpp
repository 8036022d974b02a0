/*
 * Tests QuotedLines and WithLicence. QuotedLines turns UTF-8 text into quoted lines in a code
 * page. WithLicence puts a licence text into a definition's single TLicenseDlg object. The tests
 * also check the error text each function throws.
 */
#include "tools/definition_text/definition_text.h"

#include <gtest/gtest.h>

namespace {

using definition_text::Error;
using definition_text::QuotedLines;
using definition_text::WithLicence;

// Printable ASCII stays inside quotes, and each other character becomes a #code of the code page
// between closed and reopened quotes. For example, the two UTF-8 bytes of one character become
// #169, and a tab becomes #9. An empty text gives an empty result.
TEST(QuotedLines, EachLineInTheCodePageWithCodesForWhatIsNotPrintableAscii) {
  const struct {
    const char* utf8;
    unsigned codePage;
    const char* quoted;
  } cases[] = {
      {"Zephyr \xC2\xA9 1999\n", 1252, "  'Zephyr '#169' 1999'"},
      {"\xEF\xBB\xBFit's\r\n\r\nend", 1252, "  'it''s'\n  ''\n  'end'"},  // mark dropped, CR LF, no last end
      {"\xC3\xA9t\xC3\xA9\tx\n", 1252, "  #233't'#233#9'x'"},
      {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\n", 1250, "  'za'#191#243#179#230"},
      {"", 1252, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(QuotedLines(c.utf8, c.codePage, "  "), c.quoted) << c.utf8;
}

TEST(QuotedLines, ACharacterTheCodePageLacksOrBrokenUtf8IsRefusedNamingTheLine) {
  for (const char* text : {"fine\nza\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\n", "fine\nbroken \xC3(\n"}) {
    try {
      QuotedLines(text, 1252, "");
      ADD_FAILURE() << text;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("line 2 ", 0), 0u) << e.what();
    }
  }
}

const std::string kDefinition =
    "object Instalator: TInstalator\n"
    "  object Settings: TInstallRegistry\n"
    "    Entries = <\n"
    "      item\n"
    "        Ident = 'end'\n"
    "      end>\n"
    "  end\n"
    "  object LicencePage: TLicenseDlg\n"
    "    Order = 20\n"
    "  end\n"
    "end\n";

// On the object's own line: every line of the maker's definition keeps its number.
TEST(WithLicence, TheTextBecomesTheLicencePagesAgreementOnItsObjectLine) {
  std::string expected = kDefinition;
  // 13 is the length of ": TLicenseDlg", so the agreement goes at the end of the object's line,
  // before its newline. The licence's two lines become two quoted items of one list, and its final
  // newline adds no empty item.
  expected.insert(expected.find(": TLicenseDlg") + 13, " LicenseAgreement.Strings = ('Free '#169 'for all')");
  EXPECT_EQ(WithLicence(kDefinition, "Free \xC2\xA9\nfor all\n", 1252), expected);
}

TEST(WithLicence, ADefinitionWithoutItsOnePlaceOrAnEmptyTextIsRefused) {
  const std::string page = "  object LicencePage: TLicenseDlg\n    Order = 20\n  end\n";
  const struct {
    std::string definition, licence, message;
  } cases[] = {
      {"object I: TInstalator\nend\n", "text", "the definition has no TLicenseDlg object to take the licence"},
      {"", "text", "the definition is empty"},
      {"\n  \r\n", "text", "the definition is empty"},
      {"object I: TInstalator\n" + page + page + "end\n", "text", "the definition has more than one TLicenseDlg object"},
      {"object I: TInstalator\n  object L: TLicenseDlg\n    LicenseAgreement.Strings = (\n      'typed')\n  end\nend\n",
       "text", "the TLicenseDlg object states a LicenseAgreement: the licence file gives it, so leave it out"},
      {kDefinition, "", "the licence file is empty"},
  };
  for (const auto& c : cases) {
    try {
      WithLicence(c.definition, c.licence, 1252);
      ADD_FAILURE() << c.message;
    } catch (const Error& e) {
      // The whole message must match. A definition of blank lines only counts as empty, and an
      // agreement already written in the definition is refused.
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

}  // namespace
