// The translator component: tables read with a form, text, number and memo
// translation, the walk over a form holding each control kind, fonts, the user's
// language and the global translator.
#include <gtest/gtest.h>

#include <map>

#include "rtl/strings.h"
#include "tests/common/temp_machine.h"
#include "translator/cmp_TTranslator.h"
#include "translator/exceptions_Translator.h"
#include "vcl/com_ctrls.h"
#include "vcl/forms.h"
#include "vcl/owned.h"
#include "vcl/reader.h"
#include "vcl/streams.h"

namespace translator {
namespace {

using namespace vcl;

// Samples of the English and Polish tables (Polish in code page 1250).
const char* const kEnglish[] = {
    "* Common strings for standard dialogs", "4;< Back", "5;Next >", "6;Cancel",
    "45;Please insert disk number %d", "", "* TWelcomeDlg/TWelcomeForm", "10;Welcome", "11;Setup",
    "12;Destination folder", "13;Program folder", "14;Full", "15;Compact", "16;Name",
    "17;Choose a folder", "#20", "This program installs the product.", "Press Next to continue.", "#"};
// Lines match kEnglish one for one, so each English text has its Polish counterpart under the same
// GLID.
const char* const kPolish[] = {
    "* Common strings for standard dialogs", "4;< Wstecz", "5;Dalej >", "6;Anuluj",
    "45;Prosz\xEA w\xB3o\xBFy\xE6 dyskietk\xEA numer %d", "", "* TWelcomeDlg/TWelcomeForm", "10;Witamy",
    "11;Instalacja", "12;Folder docelowy", "13;Folder programu", "14;Pe\xB3na", "15;Minimalna",
    "16;Nazwa", "17;Wybierz folder", "#20", "Ten program instaluje produkt.", "Naci\x9Cnij Dalej.", "#"};

// A string in the text form: bytes above 127 as #nnn codes.
AnsiString Quoted(const AnsiString& s) {
  // Printable characters go inside single quotes with each quote doubled; any other byte closes
  // the run and is written as #code. For example, a tab between a and b gives 'a'#9'b'.
  AnsiString out;
  bool open = false;
  for (unsigned char c : s) {
    if (c >= 32 && c < 128) {
      if (!open) out += '\'';
      open = true;
      out += c == '\'' ? AnsiString("''") : AnsiString(1, static_cast<char>(c));
    } else {
      if (open) out += '\'';
      open = false;
      out += '#';
      out += rtl::IntToStr(c);
    }
  }
  // A run still open at the end is closed; empty text is written as two quotes.
  return open ? out + "'" : out.empty() ? "''" : out;
}

// Writes the lines as the text form's parenthesised list under the given language's Strings
// property, one quoted line each.
template <size_t N> AnsiString Table(const char* name, const char* const (&lines)[N]) {
  AnsiString out = AnsiString("    ") + name + ".Strings.Strings = (\n";
  for (const char* line : lines) {
    out += "      ";
    out += Quoted(line);
    out += '\n';
  }
  return out + "    )\n";
}

// A page holding each control kind, and its translator, as a definition stores them.
AnsiString PageText() {
  // The translator comes first in the text, so it is read before any control. TopLabel and
  // ProceedBtn carry GLIDs that differ from their captions, and Custom and Size have no table
  // entries. The Cancel button's name equals a table text while its caption is in lower case.
  return "object Page: TForm\n"
         "  Caption = 'Setup'\n"
         "  object MainTranslator: TTranslator\n" +
         Table("lgEnglish", kEnglish) + Table("lgPolish", kPolish) +
         "    lgPolish.FontOverride = False\n"
         "    lgRussian.FontOverride = True\n"
         "    lgRussian.Font.Name = 'Arial Cyr'\n"
         "    TranslateIntoLanguage = vlPolish\n"
         "  end\n"
         "  object Header: TPanel\n"
         "    Caption = 'Welcome'\n"
         "    Hint = 'Setup'\n"
         "    object TopLabel: TTranslateLabel\n"
         "      Caption = 'Press Next'\n"
         "      GLID = 45\n"
         "    end\n"
         "    object Title: TLabel\n"
         "      Caption = 'Welcome'\n"
         "    end\n"
         "  end\n"
         "  object Hidden: TLabel\n"
         "    Caption = 'Full'\n"
         "    Visible = False\n"
         "  end\n"
         "  object Cancel: TButton\n"
         "    Caption = 'cancel'\n"
         "  end\n"
         "  object ProceedBtn: TTranslateBitBtn\n"
         "    Caption = 'Go'\n"
         "    GLID = 5\n"
         "  end\n"
         "  object BackBtn: TBitBtn\n"
         "    Caption = '< Back'\n"
         "  end\n"
         "  object Folder: TEdit\n"
         "    Text = 'Program folder'\n"
         "  end\n"
         "  object Notes: TMemo\n"
         "    Lines.Strings = ('This program installs the product.' 'Press Next to continue.')\n"
         "  end\n"
         "  object Agreement: TRichEdit\n"
         "    Lines.Strings = ('This program installs the product.' 'Press Next to continue.')\n"
         "  end\n"
         "  object Kinds: TListBox\n"
         "    Items.Strings = ('Full' 'Compact' 'Custom')\n"
         "  end\n"
         "  object Folders: TComboBox\n"
         "    Text = 'Destination folder'\n"
         "    Items.Strings = ('Program folder' 'Destination folder')\n"
         "  end\n"
         "  object Shortcuts: TCheckBox\n"
         "    Caption = 'Program folder'\n"
         "  end\n"
         "  object InstallType: TRadioGroup\n"
         "    Caption = 'Setup'\n"
         "    Items.Strings = ('Full' 'Compact')\n"
         "  end\n"
         "  object Box: TGroupBox\n"
         "    Caption = 'Choose a folder'\n"
         "    object Line: TBevel\n"
         "      Hint = 'Full'\n"
         "    end\n"
         "  end\n"
         "  object Picture: TImage\n"
         "    Hint = 'Compact'\n"
         "  end\n"
         "  object Progress: TProgressBar\n"
         "    Hint = 'Full'\n"
         "  end\n"
         "  object Files: TListView\n"
         "    Columns = <\n"
         "      item\n"
         "        Caption = 'Name'\n"
         "      end\n"
         "      item\n"
         "        Caption = 'Size'\n"
         "      end>\n"
         "  end\n"
         "end\n";
}

TForm* ReadForm(const AnsiString& text) {
  vcl::Owned<TForm> form(TCustomForm::CreateNew<TForm>(nullptr));
  vcl::Owned<TMemoryStream> stream(TMemoryStream::Create());
  stream->WriteString(text);
  // Rewinds after writing so the reader starts at the first line; the returned form owns what was
  // read, and the caller frees it.
  stream->SetPosition(0);
  ReadComponentText(*stream, form.get());
  return form.release();
}

// Every text of a form: its components' string properties, lines, items and
// columns, by component name.
std::map<AnsiString, AnsiString> Texts(TComponent* root) {
  // Each component's string properties, Name included, then its lines, items or column captions
  // are joined into one entry under its name, with the root as (root). Comparing two such maps
  // shows every text a walk changed.
  std::map<AnsiString, AnsiString> texts;
  auto add = [&](TComponent* c) {
    AnsiString& t = texts[c->Name().empty() ? "(root)" : c->Name()];
    for (const TPropInfo* p : GetPropList(c->ClassType()))
      if (p->Kind == TTypeKind::String) t += AnsiString(p->Name) + "=" + p->GetStr(c) + ";";
    if (auto* memo = dynamic_cast<TCustomMemo*>(c)) t += "Lines=" + memo->Lines()->Text();
    if (auto* box = dynamic_cast<TCustomListBox*>(c)) t += "Items=" + box->Items()->Text();
    if (auto* combo = dynamic_cast<TCustomComboBox*>(c)) t += "Items=" + combo->Items()->Text();
    if (auto* group = dynamic_cast<TCustomRadioGroup*>(c)) t += "Items=" + group->Items()->Text();
    if (auto* view = dynamic_cast<TCustomListView*>(c))
      for (int i = 0; i < view->Columns()->Count(); ++i) t += "Column=" + view->Columns()->Items(i)->Caption;
  };
  add(root);
  for (int i = 0; i < root->ComponentCount(); ++i) add(root->Components(i));
  return texts;
}

// Looks up a component owned by root by name and casts it with As<T>.
template <class T> T* Find(TComponent* root, const char* name) { return root->FindComponent(name)->As<T>(); }

class TranslatorTest : public testing::Test {
protected:
  void SetUp() override {
    // Each test reads a fresh page whose translator becomes GlobalTranslator; freeing the page in
    // TearDown frees the translator with it.
    page = ReadForm(PageText());
    translator = Find<TTranslator>(page, "MainTranslator");
  }
  void TearDown() override { page->Free(); }

  TForm* page;
  TTranslator* translator;
};

TEST_F(TranslatorTest, TheDefinitionFillsTheOwnedLanguages) {
  EXPECT_EQ(GlobalTranslator, translator);
  EXPECT_EQ(translator->TranslateIntoLanguage(), vlPolish);
  // Twenty languages, every value except vlUser: index i maps to i below vlUser and to i + 1 from
  // vlUser on.
  ASSERT_EQ(translator->LanguageCount(), 20);
  for (int i = 0; i < 20; ++i) {
    TVornLanguage expected = static_cast<TVornLanguage>(i < vlUser ? i : i + 1);
    EXPECT_EQ(translator->Languages(i)->LanguageIdent(), expected);
    EXPECT_EQ(translator->Languages(i)->Translator(), translator);
  }
  TLanguage* polish = translator->LanguageOf(vlPolish);
  EXPECT_EQ(polish, translator->Language<vlPolish>());
  // Twelve numbered entries (4, 5, 6, 45 and 10 through 17), with the #20 memo counted separately.
  EXPECT_EQ(polish->StringCount(), 12);
  EXPECT_EQ(polish->MemoCount(), 1);
  EXPECT_EQ(polish->TextFileName(), "vrniPolish.txt");
  EXPECT_EQ(polish->BitmapName(), "BM_LANG_POLISH");
  // Settings written for a language in the text reach it even when its table is empty, as
  // Russian's font shows.
  EXPECT_TRUE(translator->LanguageOf(vlRussian)->FontOverride);
  EXPECT_EQ(translator->LanguageOf(vlRussian)->Font()->Name(), "Arial Cyr");
  EXPECT_EQ(translator->LanguageOf(vlUser), nullptr);
}

TEST_F(TranslatorTest, TextsNumbersAndMemos) {
  // English text is found without case, but blanks count: "Cancel " has no match and is returned
  // as given.
  EXPECT_EQ(translator->TranslateText(vlEnglish, "CANCEL"), "Anuluj");
  EXPECT_EQ(translator->TranslateText(vlEnglish, "Cancel "), "Cancel ");
  EXPECT_EQ(translator->TranslateText(vlPolish, "Anuluj"), "Anuluj");  // into Polish again
  // TranslateGLID returns the target text for the number, or the given fallback when the target
  // has none.
  EXPECT_EQ(translator->TranslateGLID(14, "x"), "Pe\xB3na");
  EXPECT_EQ(translator->TranslateGLID(99, "x"), "x");

  TStringList* lines = TStringList::Create();
  TStringList* result = TStringList::Create();
  lines->SetText("This program installs the product.\r\nPress Next to continue.");
  // The lines together match the English memo, so the result holds the Polish memo's lines, each
  // ending in CRLF from Text().
  translator->TranslateLines(vlEnglish, *lines, *result);
  EXPECT_EQ(result->Text(), "Ten program instaluje produkt.\r\nNaci\x9Cnij Dalej.\r\n");
  lines->Add("More");
  // With the extra line the lines no longer equal any English memo, so the result is the input
  // unchanged.
  translator->TranslateLines(vlEnglish, *lines, *result);
  EXPECT_TRUE(result->Equals(*lines));
  result->Free();
  lines->Free();
}

TEST_F(TranslatorTest, WalkTranslatesEveryControlKindAndBack) {
  const auto english = Texts(page);
  // The walk returns the language it translated into, here the translator's target, Polish.
  EXPECT_EQ(translator->TranslateComponent(vlEnglish, page), vlPolish);
  const auto polish = Texts(page);

  EXPECT_EQ(page->Caption(), "Instalacja");
  EXPECT_EQ(Find<TPanel>(page, "Header")->Caption(), "Witamy");
  EXPECT_EQ(Find<TPanel>(page, "Header")->Hint(), "Instalacja");
  // A numbered label takes its GLID's target text, 45 here, whatever its caption, and the format
  // is copied unformatted.
  EXPECT_EQ(Find<TLabel>(page, "TopLabel")->Caption(), "Prosz\xEA w\xB3o\xBFy\xE6 dyskietk\xEA numer %d");
  EXPECT_EQ(Find<TLabel>(page, "Title")->Caption(), "Witamy");
  EXPECT_EQ(Find<TButton>(page, "Cancel")->Caption(), "Anuluj");
  EXPECT_EQ(Find<TBitBtn>(page, "ProceedBtn")->Caption(), "Dalej >");
  EXPECT_EQ(Find<TBitBtn>(page, "BackBtn")->Caption(), "< Wstecz");
  EXPECT_EQ(Find<TEdit>(page, "Folder")->Text(), "Folder programu");
  EXPECT_EQ(Find<TMemo>(page, "Notes")->Lines()->Get(0), "Ten program instaluje produkt.");
  EXPECT_EQ(Find<TRichEdit>(page, "Agreement")->Lines()->Get(1), "Naci\x9Cnij Dalej.");
  // Custom has no table entry and stays as it was.
  EXPECT_EQ(Find<TListBox>(page, "Kinds")->Items()->Text(), "Pe\xB3na\r\nMinimalna\r\nCustom\r\n");
  EXPECT_EQ(Find<TComboBox>(page, "Folders")->Text(), "Folder docelowy");
  EXPECT_EQ(Find<TComboBox>(page, "Folders")->Items()->Get(0), "Folder programu");
  EXPECT_EQ(Find<TCheckBox>(page, "Shortcuts")->Caption(), "Folder programu");
  EXPECT_EQ(Find<TRadioGroup>(page, "InstallType")->Items()->Get(1), "Minimalna");
  EXPECT_EQ(Find<TGroupBox>(page, "Box")->Caption(), "Wybierz folder");
  EXPECT_EQ(Find<TBevel>(page, "Line")->Hint(), "Pe\xB3na");
  EXPECT_EQ(Find<TImage>(page, "Picture")->Hint(), "Minimalna");
  EXPECT_EQ(Find<TProgressBar>(page, "Progress")->Hint(), "Pe\xB3na");
  EXPECT_EQ(Find<TListView>(page, "Files")->Columns()->Items(0)->Caption, "Nazwa");
  EXPECT_EQ(Find<TListView>(page, "Files")->Columns()->Items(1)->Caption, "Size");
  // Names are never translated, not even one that is a table text.
  EXPECT_NE(page->FindComponent("Cancel"), nullptr);
  // The walk leaves each control's visibility and AutoSize as it found them.
  EXPECT_FALSE(Find<TLabel>(page, "Hidden")->Visible());
  EXPECT_TRUE(Find<TLabel>(page, "Title")->Visible());
  EXPECT_TRUE(Find<TLabel>(page, "Title")->AutoSize());

  // Polish texts are not in the English table: a second walk from English changes nothing.
  EXPECT_EQ(translator->TranslateComponent(vlEnglish, page), vlPolish);
  EXPECT_EQ(Texts(page), polish);

  // Translating back returns vlEnglish but leaves the translator's own target at vlPolish.
  EXPECT_EQ(translator->TranslateComponentInto(vlPolish, vlEnglish, page), vlEnglish);
  EXPECT_EQ(translator->TranslateIntoLanguage(), vlPolish);
  auto back = Texts(page);
  // Only what English had in another case or by number comes back otherwise.
  EXPECT_EQ(back["Cancel"], "Name=Cancel;Hint=;Caption=Cancel;");
  EXPECT_EQ(back["ProceedBtn"], "Name=ProceedBtn;Hint=;Caption=Next >;");
  EXPECT_EQ(back["TopLabel"], "Name=TopLabel;Hint=;Caption=Please insert disk number %d;");
  back.erase("Cancel");
  back.erase("ProceedBtn");
  back.erase("TopLabel");
  auto expected = english;
  expected.erase("Cancel");
  expected.erase("ProceedBtn");
  expected.erase("TopLabel");
  // Every other text comes back exactly as the page held it at first.
  EXPECT_EQ(back, expected);
}

TEST_F(TranslatorTest, NumberedLabelsAndButtons) {
  auto* top = Find<TTranslateLabel>(page, "TopLabel");
  auto translate = [&](int glid, const char* caption) {
    top->GLID = glid;
    top->SetCaption(caption);
    top->SetHint("Full");
    translator->TranslateComponent(vlEnglish, top);
    return top->Caption() + "|" + top->Hint();
  };
  // A number of its own replaces the walk over its properties.
  EXPECT_EQ(translate(14, "anything"), "Pe\xB3na|Full");
  EXPECT_EQ(translate(99, "Cancel"), "Cancel|Full");  // not in the target: stays
  // With GLID 0 the label is walked like any other, so both caption and hint are translated by
  // text.
  EXPECT_EQ(translate(0, "Cancel"), "Anuluj|Pe\xB3na");
  // With GLID -1 neither caption nor hint changes.
  EXPECT_EQ(translate(-1, "Cancel"), "Cancel|Full");
}

TEST_F(TranslatorTest, EmptyTargetTableChangesNothingAndFontsFallBackToEnglish) {
  const auto before = Texts(page);
  translator->SetTranslateIntoLanguage(vlFrench);
  // French has no table, so no text matches and the call reports vlEnglish rather than the French
  // target.
  EXPECT_EQ(translator->TranslateComponent(vlEnglish, page), vlEnglish);
  EXPECT_EQ(Texts(page), before);

  translator->SetTranslateIntoLanguage(vlKorean);
  // With false, the empty Korean table leaves the English settings, charset 0 and Arial; true
  // applies Korean's own charset and font name.
  translator->ApplyFont(page, false);
  EXPECT_EQ(page->Font()->Charset(), 0);
  EXPECT_EQ(page->Font()->Name(), "Arial");
  translator->ApplyFont(page, true);
  EXPECT_EQ(page->Font()->Charset(), 129);
  EXPECT_EQ(Find<TLabel>(page, "Title")->Font()->Name(), "\xB9\xD9\xC5\xC1");

  translator->ApplyFontInto(vlRussian, page, false);  // an override font, though its table is empty
  EXPECT_EQ(page->Font()->Name(), "Arial");
  translator->ApplyFontInto(vlRussian, page, true);
  EXPECT_EQ(page->Font()->Name(), "Arial Cyr");
  // ApplyFontInto uses the given language without changing the translator's target.
  EXPECT_EQ(translator->TranslateIntoLanguage(), vlKorean);

  translator->SetTranslateIntoLanguage(vlHebrew);
  translator->ApplyFont(page, true);
  // For Hebrew only the charset changes and the font name stays Arial.
  EXPECT_EQ(page->Font()->Charset(), 177);
  EXPECT_EQ(page->Font()->Name(), "Arial");
}

TEST_F(TranslatorTest, LanguageChangeEventFiresFromTheSetterOnly) {
  int changes = 0;
  translator->OnLanguageChange = [&](TObject* sender) {
    EXPECT_EQ(sender, translator);
    ++changes;
  };
  translator->SetTranslateIntoLanguage(vlGerman);
  translator->TranslateComponentInto(vlEnglish, vlPolish, page);
  translator->ApplyFontInto(vlPolish, page, false);
  // Only the setter fires OnLanguageChange; translating into Polish or applying its font does not,
  // so one change is counted.
  EXPECT_EQ(changes, 1);
}

// A label whose Accelerator refuses bytes outside ASCII, as a failing setter.
class TAsciiLabel : public TLabel {
  VCL_CLASS(TAsciiLabel, TLabel)
public:
  const AnsiString& Accelerator() const { return accelerator_; }
  void SetAccelerator(const AnsiString& value) {
    for (unsigned char c : value)
      if (c > 127) throw rtl::EInvalidOperation("not ASCII");
    accelerator_ = value;
  }

private:
  AnsiString accelerator_;
};
// Registers Accelerator as a string property, so the translator's walk over string properties
// reaches it.
VCL_CLASS_IMPLEMENT(TAsciiLabel, Property<&TAsciiLabel::Accelerator, &TAsciiLabel::SetAccelerator>("Accelerator"));

TEST_F(TranslatorTest, TranslateIntoRestoresTheTargetWhenASetterRaises) {
  auto* label = TAsciiLabel::Create(page);
  label->SetParent(page);
  // Polish translates Full into text with bytes above 127, so the walk's write to Accelerator
  // raises.
  label->SetAccelerator("Full");
  translator->SetTranslateIntoLanguage(vlFrench);
  EXPECT_THROW(translator->TranslateComponentInto(vlEnglish, vlPolish, page), rtl::EInvalidOperation);
  // The target set before the call comes back even though the walk raised partway.
  EXPECT_EQ(translator->TranslateIntoLanguage(), vlFrench);
  EXPECT_FALSE(label->Visible());  // the walk stopped with it hidden
  translator->ApplyFontInto(vlHebrew, page, true);
  // ApplyFontInto likewise leaves the target as it was.
  EXPECT_EQ(translator->TranslateIntoLanguage(), vlFrench);
}

TEST_F(TranslatorTest, ExceptionsTranslateTheirFormatIgnoringCase) {
  EXPECT_EQ(IException::CreateFmt("please insert disk number %d", {3}).Message(),
            "Prosz\xEA w\xB3o\xBFy\xE6 dyskietk\xEA numer 3");
  EXPECT_EQ(TranslateString("next >"), "Dalej >");
  // Index 4 holds the Polish GLID 45 line; Delete does not re-parse, so Parse is called to drop
  // the entry.
  translator->LanguageOf(vlPolish)->Strings()->Delete(4);
  translator->LanguageOf(vlPolish)->Parse();
  EXPECT_EQ(IException::CreateFmt("please insert disk number %d", {3}).Message(), "please insert disk number 3");
}

TEST_F(TranslatorTest, GlobalRoutinesForwardToTheGlobalTranslator) {
  EXPECT_EQ(TranslateGlobal(vlEnglish, page), vlPolish);
  EXPECT_EQ(page->Caption(), "Instalacja");
  EXPECT_EQ(TranslateGlobalInto(vlPolish, vlEnglish, page), vlEnglish);
  EXPECT_EQ(page->Caption(), "Setup");
  ApplyGlobalFont(page, false);
  // ApplyGlobalFont uses the translator's target, Polish, hence Polish's charset.
  EXPECT_EQ(page->Font()->Charset(), 238);
  ApplyGlobalFontInto(vlJapanese, page, true);
  EXPECT_EQ(page->Font()->Charset(), 128);
}

TEST(GlobalTranslatorTest, FirstTranslatorServesUntilItIsDestroyed) {
  ASSERT_EQ(GlobalTranslator, nullptr);
  TForm* form = TCustomForm::CreateNew<TForm>(nullptr);
  form->SetCaption("Setup");
  // Without a translator, the global routines return the source language and leave texts and fonts
  // as they were.
  EXPECT_EQ(TranslateGlobal(vlEnglish, form), vlEnglish);
  EXPECT_EQ(TranslateGlobalInto(vlEnglish, vlPolish, form), vlEnglish);
  ApplyGlobalFont(form, true);
  // The form keeps its default font name, since nothing is applied.
  EXPECT_EQ(form->Font()->Name(), "MS Sans Serif");

  TTranslator* first = TTranslator::Create(form);
  TTranslator* second = TTranslator::Create(nullptr);
  // The first translator created becomes global, and one created later does not replace it.
  EXPECT_EQ(GlobalTranslator, first);
  first->Free();
  EXPECT_EQ(GlobalTranslator, nullptr);  // not handed to the second
  TTranslator* third = TTranslator::Create(nullptr);
  // With no global set, the next translator created takes the place.
  EXPECT_EQ(GlobalTranslator, third);
  third->Free();
  second->Free();
  EXPECT_EQ(GlobalTranslator, nullptr);
  // The first translator, owned by the form, was removed from the form's components when it was
  // freed.
  EXPECT_EQ(form->ComponentCount(), 0);
  form->Free();
}

TEST(GlobalTranslatorTest, AnAutoCreatedTranslatorGivesWayToTheNextOne) {
  TTranslator* designed = TTranslator::Create(nullptr);
  // Marking this translator as auto-created lets the next one created free it and become global.
  AutoCreatedTranslator = designed;
  TTranslator* stored = TTranslator::Create(nullptr);
  EXPECT_EQ(AutoCreatedTranslator, nullptr);
  EXPECT_EQ(GlobalTranslator, stored);  // the freed one was global before it
  // Only stored is freed here, because creating it already freed designed.
  stored->Free();
}

TEST(UserLanguageTest, FollowsTheWindowsLanguageOfTheMachine) {
  struct Case { const char* langID; TVornLanguage expected; };
  for (const Case& c : {Case{"1045", vlPolish}, {"1038", vlEnglish}, {"2052", vlChineseSimplified}}) {
    // LanguageId is read as a decimal identifier: 1045 is 0x0415, Polish; 2052 is 0x0804, Chinese
    // Simplified; 1038 is unlisted and gives English.
    tests::TempMachine machine("win98", {{"Windows", "LanguageId", c.langID}});
    TTranslator* translator = TTranslator::Create(nullptr);
    ASSERT_NE(translator->TargetLanguage(), nullptr);
    EXPECT_EQ(translator->TargetLanguage()->LanguageIdent(), c.expected) << c.langID;
    // Right after creation, UserLanguage and TargetLanguage are the same object.
    EXPECT_EQ(translator->UserLanguage(), translator->TargetLanguage());
    translator->Free();
  }
}

}  // namespace
}  // namespace translator
