// The language table: Windows language identifiers, character sets and the fonts
// applied to controls.
#include <gtest/gtest.h>

#include "translator/routines_Languages.h"
#include "vcl/forms.h"

namespace translator {
namespace {

TEST(LanguageTableTest, LanguageFromLangIDReadsPrimaryAndSubLanguage) {
  struct Case { uint16_t langID; TVornLanguage expected; };
  for (const Case& c : {Case{0x0415, vlPolish}, {0x0404, vlChineseTraditional}, {0x0804, vlChineseSimplified},
                        {0x1004, vlChineseSimplified}, {0x0414, vlNorwegianBokmal}, {0x0814, vlNorwegianNynorsk},
                        {0x0C14, vlNorwegianBokmal}, {0x0416, vlPortugese}, {0x0816, vlPortugese},
                        {0x040E, vlEnglish}, {0x0409, vlEnglish}, {0x0809, vlEnglish}, {0x0000, vlEnglish},
                        {0x040D, vlHebrew}, {0x0411, vlJapanese}, {0x0412, vlKorean}, {0x0405, vlCzech},
                        {0x0419, vlRussian}, {0x042A, vlVietnamese}, {0x0C0A, vlSpanish}, {0x0413, vlDutch}}) {
    EXPECT_EQ(LanguageFromLangID(c.langID), c.expected) << std::hex << c.langID;
  }
}

TEST(LanguageTableTest, CharsetsAndUnrecognizedLanguages) {
  EXPECT_EQ(LanguageCharset(vlPolish), 238);
  EXPECT_EQ(LanguageCharset(vlPortugese), 238);
  EXPECT_EQ(LanguageCharset(vlRussian), 204);
  EXPECT_EQ(LanguageCharset(vlHebrew), 177);
  EXPECT_EQ(LanguageCharset(vlEnglish), 0);
  for (int value : {int{vlUser}, VornLanguageCount}) {
    try {
      LanguageCharset(static_cast<TVornLanguage>(value));
      ADD_FAILURE() << value;
    } catch (const rtl::Exception& e) {
      EXPECT_STREQ(e.ClassName(), "Exception");
      EXPECT_EQ(e.Message(), "Unrecognized language");
    }
  }
  EXPECT_STREQ(LanguageInfo(vlNorwegianNynorsk).TextFileName, "vrniNorwegianNynorsk.txt");
  EXPECT_EQ(AnsiString(LanguageInfo(vlChineseSimplified).FontName).size(), 7u);
}

class ApplyFontTest : public testing::Test {
protected:
  void SetUp() override {
    form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
    form->Font()->SetSize(10);
    panel = vcl::TPanel::Create(form);
    panel->SetParent(form);
    label = vcl::TLabel::Create(form);
    label->SetParent(panel);
    edit = vcl::TEdit::Create(form);
    edit->SetParent(form);
    edit->Font()->SetName("Courier New");  // a font of its own
  }
  void TearDown() override {
    form->Free();
    vcl::Free(language);
  }
  TLanguage* Language(TVornLanguage value) {
    vcl::Free(language);
    const TLanguageInfo& info = LanguageInfo(value);
    language = TLanguage::Create(nullptr, value, info.TextFileName, info.BitmapName);
    return language;
  }

  vcl::TForm* form;
  vcl::TPanel* panel;
  vcl::TLabel* label;
  vcl::TEdit* edit;
  TLanguage* language = nullptr;
};

TEST_F(ApplyFontTest, SetsCharsetNameAndMinimumSizeDownTheParents) {
  ApplyLanguageFont(form, Language(vlPolish));
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{form, panel, label, edit}) {
    EXPECT_EQ(c->Font()->Charset(), 238) << c->ClassName();
    EXPECT_EQ(c->Font()->Name(), "Arial") << c->ClassName();
    EXPECT_EQ(c->Font()->Size(), 10) << c->ClassName();
  }

  form->Font()->SetSize(6);
  edit->Font()->SetSize(6);
  ApplyLanguageFont(form, Language(vlJapanese));
  EXPECT_EQ(form->Font()->Charset(), 128);
  EXPECT_EQ(label->Font()->Name(), "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
  EXPECT_EQ(label->Font()->Size(), 9);
  EXPECT_EQ(edit->Font()->Size(), 9);
  form->Font()->SetSize(6);
  ApplyLanguageFont(form, Language(vlPolish));
  EXPECT_EQ(label->Font()->Size(), 8);
  EXPECT_EQ(form->Font()->Style(), vcl::TFontStyles{});
}

TEST_F(ApplyFontTest, HebrewNeedsAnOverrideFont) {
  TLanguage* hebrew = Language(vlHebrew);
  try {
    ApplyLanguageFont(form, hebrew);
    FAIL() << "Hebrew without an override font was applied";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Unrecognized language");
  }
  EXPECT_EQ(form->Font()->Charset(), 177);
  EXPECT_EQ(form->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(edit->Font()->Charset(), 1);  // children are not reached

  hebrew->FontOverride = true;
  hebrew->Font()->SetName("David");
  hebrew->Font()->SetCharset(177);
  hebrew->Font()->SetSize(12);
  hebrew->Font()->SetColor(vcl::clNavy);
  EXPECT_NO_THROW(ApplyLanguageFont(form, hebrew));
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{form, label, edit}) {
    EXPECT_EQ(c->Font()->Name(), "David");
    EXPECT_EQ(c->Font()->Size(), 12);
    EXPECT_EQ(c->Font()->Color(), vcl::clNavy);
  }
  EXPECT_EQ(hebrew->Font()->Name(), "David");
}

}  // namespace
}  // namespace translator
