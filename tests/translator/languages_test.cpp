// The language table: Windows language identifiers, character sets and the fonts
// applied to controls.
#include <gtest/gtest.h>

#include "translator/routines_Languages.h"
#include "vcl/forms.h"

namespace translator {
namespace {

TEST(LanguageTableTest, LanguageFromLangIDReadsPrimaryAndSubLanguage) {
  struct Case { uint16_t langID; TVornLanguage expected; };
  // The sublanguage matters only for Chinese and Norwegian: 0x0804 and 0x1004 both give Simplified
  // while 0x0404 gives Traditional, and only 0x0814 gives Nynorsk. For the others, as both
  // Portuguese identifiers show, the primary part alone counts. Zero and unlisted identifiers give
  // English.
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
  // Portuguese shares English's charset 0, and each other language has its own number.
  EXPECT_EQ(LanguageCharset(vlPolish), 238);
  EXPECT_EQ(LanguageCharset(vlPortugese), 0);
  EXPECT_EQ(LanguageCharset(vlRussian), 204);
  EXPECT_EQ(LanguageCharset(vlHebrew), 177);
  EXPECT_EQ(LanguageCharset(vlEnglish), 0);
  // vlUser and VornLanguageCount both lie outside the table; each raises a plain rtl::Exception,
  // not a subclass, as the class-name check shows.
  for (int value : {int{vlUser}, VornLanguageCount}) {
    try {
      LanguageCharset(static_cast<TVornLanguage>(value));
      ADD_FAILURE() << value;
    } catch (const rtl::Exception& e) {
      EXPECT_STREQ(e.ClassName(), "Exception");
      EXPECT_EQ(e.Message(), "Unrecognized language");
    }
  }
  // LanguageInfo also supplies the text file name the fixture below passes to TLanguage::Create.
  EXPECT_STREQ(LanguageInfo(vlNorwegianNynorsk).TextFileName, "vrniNorwegianNynorsk.txt");
}

// A form holding a panel with a label, plus an edit with a font name of its own, to show that
// language fonts reach children through their parents and replace a control's own font.
class ApplyFontTest : public testing::Test {
protected:
  void SetUp() override {
    form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
    // The form starts at size 10, above the minimum either language below enforces, so Polish
    // leaves it at 10.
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
    // The language has no owner, so the form does not free it and it is freed here.
    vcl::Free(language);
  }
  TLanguage* Language(TVornLanguage value) {
    // Each call frees the previous language, so one test can switch languages without leaking.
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
  // Polish gives every control its charset and Arial, including the edit whose own font was
  // Courier New.
  ApplyLanguageFont(form, Language(vlPolish));
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{form, panel, label, edit}) {
    EXPECT_EQ(c->Font()->Charset(), 238) << c->ClassName();
    EXPECT_EQ(c->Font()->Name(), "Arial") << c->ClassName();
    EXPECT_EQ(c->Font()->Size(), 10) << c->ClassName();
  }

  form->Font()->SetSize(6);
  edit->Font()->SetSize(6);
  // After the form and the edit shrink to 6, Japanese raises the label, which follows the form,
  // and the edit, which was set directly, to 9.
  ApplyLanguageFont(form, Language(vlJapanese));
  EXPECT_EQ(form->Font()->Charset(), 128);
  EXPECT_EQ(label->Font()->Name(), "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
  EXPECT_EQ(label->Font()->Size(), 9);
  EXPECT_EQ(edit->Font()->Size(), 9);
  form->Font()->SetSize(6);
  ApplyLanguageFont(form, Language(vlPolish));
  // The label follows the form's reset size of 6 and is raised only to Polish's minimum of 8, not
  // to Japanese's 9.
  EXPECT_EQ(label->Font()->Size(), 8);
  // Applying the fonts adds no style.
  EXPECT_EQ(form->Font()->Style(), vcl::TFontStyles{});
}

// A phrase written in the code page of its language reaches the screen as the
// language's own letters, and so does the name of the font it is shown in.
TEST_F(ApplyFontTest, TextsInTheirCodePageShowTheirOwnLetters) {
  // Each case gives the charset the language must set, and what the canvas must draw for bytes
  // written in the language's code page.
  struct Case {
    TVornLanguage language;
    int charset;
    const char* phrase;  // in the language's code page
    const char* shown;
    const char* fontName;
  } cases[] = {
      {vlPortugese, 0, "Instala\xE7\xE3o conclu\xED" "da, \xE0 espera", "Instalação concluída, à espera", "Arial"},
      {vlGreek, 161, "\xC7 \xE5\xE3\xEA\xE1\xF4\xDC\xF3\xF4\xE1\xF3\xE7 \xEF\xEB\xEF\xEA\xEB\xE7\xF1\xFE\xE8\xE7\xEA\xE5",
       "Η εγκατάσταση ολοκληρώθηκε", "Arial"},
      {vlHebrew, 177, "\xE4\xE4\xFA\xF7\xF0\xE4 \xE4\xE5\xF9\xEC\xEE\xE4", "ההתקנה הושלמה", "Arial"},
      {vlChineseSimplified, 134, "\xB0\xB2\xD7\xB0\xCD\xEA\xB3\xC9", "安装完成", "宋体"},
      {vlChineseTraditional, 136, "\xA6\x77\xB8\xCB\xA7\xB9\xA6\xA8", "安裝完成", "新細明體"},
  };
  label->SetCaption("");
  for (const Case& c : cases) {
    SCOPED_TRACE(LanguageInfo(c.language).TextFileName);
    ApplyLanguageFont(form, Language(c.language));
    label->SetCaption(c.phrase);
    // Earlier paints' operations are cleared so the next repaint records only this caption's
    // drawing.
    label->Canvas()->ClearOperations();
    label->Repaint();
    ASSERT_EQ(label->Canvas()->Drawn().size(), 2u);  // the background, then the caption
    EXPECT_EQ(label->Canvas()->Drawn()[1].Text, c.shown);
    EXPECT_EQ(label->Font()->Charset(), c.charset);
    // The font name is compared through ScreenText, because the name is held in the language's
    // code page like the phrase.
    EXPECT_EQ(label->Font()->ScreenText(label->Font()->Name()), c.fontName);
  }
}

TEST_F(ApplyFontTest, AnOverrideFontIsCopiedWhole) {
  TLanguage* hebrew = Language(vlHebrew);
  // With FontOverride set, the language's own font is copied whole, color included, rather than
  // only charset, name and minimum size.
  hebrew->FontOverride = true;
  hebrew->Font()->SetName("David");
  hebrew->Font()->SetCharset(177);
  hebrew->Font()->SetSize(12);
  hebrew->Font()->SetColor(vcl::clNavy);
  ApplyLanguageFont(form, hebrew);
  for (vcl::TControl* c : std::initializer_list<vcl::TControl*>{form, label, edit}) {
    EXPECT_EQ(c->Font()->Name(), "David");
    EXPECT_EQ(c->Font()->Size(), 12);
    EXPECT_EQ(c->Font()->Color(), vcl::clNavy);
  }
  // Copying leaves the language's own font as it was.
  EXPECT_EQ(hebrew->Font()->Name(), "David");
}

}  // namespace
}  // namespace translator
