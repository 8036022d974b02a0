/*
 * Keeps a language's string table and its parsed elements in step. TLangFormatStrings overrides
 * the list's changing methods so they call TLanguage::Parse, which clears the string and memo
 * elements and rebuilds them from every line. WithOneParse folds a many-line operation into a
 * single parse. Each TLanguage owns its font, its TLangFormatStrings and its elements, and the
 * list reaches back to it through Language. The Find methods search the elements in line order and
 * return the first match.
 */
#include "translator/cmp_TLanguage.h"

#include "rtl/format.h"
#include "rtl/strings.h"
#include "vcl/owned.h"

namespace translator {

VCL_CLASS_IMPLEMENT(TLanguageElement);
VCL_CLASS_IMPLEMENT(TLanguageString);
VCL_CLASS_IMPLEMENT(TLanguageMemo);
VCL_CLASS_IMPLEMENT(TLangFormatStrings);
VCL_CLASS_IMPLEMENT(TLanguage, vcl::Property<&TLanguage::Font, &TLanguage::SetFont>("Font"),
                    vcl::Property<&TLanguage::FontOverride>("FontOverride").Default(false),
                    vcl::Property<&TLanguage::LanguageIdent>("LanguageIdent").NotStored(),
                    vcl::Property<&TLanguage::Strings, &TLanguage::SetStrings>("Strings"));

// --- elements ---

void TLanguageString::Construct(TLanguage* owner, int glid, int lineIndex, const AnsiString& text) {
  TLanguageElement::Construct();
  Owner = owner;
  GLID = glid;
  LineIndex = lineIndex;
  // Any text beyond MaxTextLength characters is dropped here.
  Text = text.substr(0, MaxTextLength);
}

void TLanguageMemo::Construct(TLanguage* owner, int glid, int lineIndex, const vcl::TStrings& lines) {
  TLanguageElement::Construct();
  Owner = owner;
  GLID = glid;
  LineIndex = lineIndex;
  // The memo copies the lines into its own list, so clearing the parser's scratch list later
  // leaves the memo intact.
  Lines = vcl::TStringList::Create();
  Lines->AddStrings(lines);
}

void TLanguageMemo::Destroy() {
  vcl::FreeAndNil(Lines);
  TLanguageElement::Destroy();
}

// --- TLangFormatStrings ---

void TLangFormatStrings::Reparse() {
  // Does nothing without an owning language or while AutoParse is off.
  if (Language && Language->AutoParse) Language->Parse();
}

template <class F> void TLangFormatStrings::WithOneParse(F operation) {
  // With no owner, or inside another batch, the operation runs directly so that only the outermost
  // call parses. Inner Add or Clear calls skip their Reparse because AutoParse is off.
  if (!Language || inOneParse_) return operation();
  Language->AutoParse = false;
  inOneParse_ = true;
  {
    // The guard turns AutoParse back on even if the operation throws. In that case the Parse below
    // is skipped and the elements keep their old state.
    vcl::ScopeGuard restore([this] {
      Language->AutoParse = true;
      inOneParse_ = false;
    });
    operation();
  }
  // This runs after the guard has turned AutoParse back on; otherwise Parse would return at once.
  Language->Parse();
}

void TLangFormatStrings::Assign(vcl::TPersistent* source) {
  WithOneParse([&]() { vcl::TStringList::Assign(source); });
}

int TLangFormatStrings::Add(const AnsiString& s) {
  int index = vcl::TStringList::Add(s);
  Reparse();
  return index;
}

int TLangFormatStrings::AddObject(const AnsiString& s, vcl::TObject* obj) {
  int index = vcl::TStringList::AddObject(s, obj);
  Reparse();
  return index;
}

void TLangFormatStrings::AddStrings(const vcl::TStrings& strings) {
  vcl::TStringList::AddStrings(strings);
  Reparse();
}

void TLangFormatStrings::Clear() {
  vcl::TStringList::Clear();
  Reparse();
}

void TLangFormatStrings::Delete(int index) {
  vcl::TStringList::Delete(index);
  if (!Language) return;
  for (TLanguageString* e : Language->stringElements_)
    if (e->LineIndex > index) --e->LineIndex;
}

void TLangFormatStrings::Insert(int index, const AnsiString& s) {
  vcl::TStringList::Insert(index, s);
  Reparse();
}

void TLangFormatStrings::LoadFromFile(const AnsiString& fileName) {
  WithOneParse([&]() { vcl::TStringList::LoadFromFile(fileName); });
}

void TLangFormatStrings::LoadFromStream(vcl::TStream& stream) {
  WithOneParse([&]() { vcl::TStringList::LoadFromStream(stream); });
}

void TLangFormatStrings::Move(int curIndex, int newIndex) {
  vcl::TStringList::Move(curIndex, newIndex);
  Reparse();
}

// --- TLanguage ---

void TLanguage::Construct(TTranslator* translator, TVornLanguage languageIdent, const AnsiString& textFileName,
                          const AnsiString& bitmapName) {
  vcl::TPersistent::Construct();
  AutoParse = true;
  translator_ = translator;
  textFileName_ = textFileName;
  bitmapName_ = bitmapName;
  font_ = vcl::TFont::Create();
  FontOverride = false;
  languageIdent_ = languageIdent;
  strings_ = TLangFormatStrings::Create();
  // The back pointer makes later changes to the list re-parse this language.
  strings_->Language = this;
}

void TLanguage::Destroy() {
  vcl::FreeAndNil(font_);
  ClearElements();
  // The list loses its owner before it is freed, so any list method run during freeing finds no
  // language to parse into.
  if (strings_) strings_->Language = nullptr;
  vcl::FreeAndNil(strings_);
  vcl::TPersistent::Destroy();
}

void TLanguage::ClearElements() {
  while (!stringElements_.empty()) {
    vcl::Free(stringElements_.back());
    stringElements_.pop_back();
  }
  while (!memos_.empty()) {
    vcl::Free(memos_.back());
    memos_.pop_back();
  }
}

namespace {
constexpr const char* kNoText = "The %d'th string (%s) does not have the proper format of GLID;Text";
constexpr const char* kNoNumber = "The %d'th string (%s) does not have the proper format of GLID;Text or .GLID;";
constexpr const char* kStrayMemoEnd = "Found the end of memo marker # at line %d. Was not in a memo however";
}  // namespace

void TLanguage::Parse() {
  // While AutoParse is off, the existing elements stay untouched.
  if (!AutoParse) return;
  ClearElements();
  vcl::Owned<vcl::TStringList> collected(vcl::TStringList::Create());
  bool inMemo = false;
  int memoGLID = 0, memoLine = 0;
  auto fail = [](const char* message, const rtl::FormatArgs& args) {
    throw rtl::Exception(rtl::Format(message, args));
  };
  // The GLID before the first ";" of text (all of it without one).
  auto number = [fail](int i, const AnsiString& line, const AnsiString& text) {
    // Takes the GLID from the part before the first ';'. For example, "12;Hi" gives 12 and the "5"
    // from "#5" gives 5. ";Hi" fails with kNoText and "ab;Hi" fails with kNoNumber.
    AnsiString field = text.substr(0, text.find(';'));
    if (field.empty()) fail(kNoText, {i, line});
    int glid = 0;
    if (!rtl::TryStrToInt(field, glid)) fail(kNoNumber, {i, line});
    return glid;
  };
  try {
    for (int i = 0; i < strings_->Count(); ++i) {
      AnsiString line = rtl::Trim(strings_->Get(i));
      if (line.empty()) continue;
      // A lone "#" closes the open memo, which takes a copy of the lines collected since its
      // "#GLID" line. A "#" outside a memo is an error.
      if (line == "#") {
        if (!inMemo) fail(kStrayMemoEnd, {i});
        memos_.push_back(TLanguageMemo::Create(this, memoGLID, memoLine, *collected));
        inMemo = false;
        continue;
      }
      // Lines starting with '*' are skipped before the memo test, so a memo can never hold a line
      // that starts with '*'. Memo lines are also stored trimmed.
      if (line[0] == '*') continue;
      if (inMemo) {
        collected->Add(line);
        continue;
      }
      if (line[0] == '#') {
        memoGLID = number(i, line, line.substr(1));
        memoLine = i;
        collected->Clear();
        inMemo = true;
        continue;
      }
      int glid = number(i, line, line);
      // The text is what lies between the first and second ';'. "12;Hello;note" gives "Hello",
      // while "12" gives empty text and fails with kNoText.
      size_t first = line.find(';');
      AnsiString text;
      if (first != AnsiString::npos) {
        size_t second = line.find(';', first + 1);
        text = line.substr(first + 1, second == AnsiString::npos ? AnsiString::npos : second - first - 1);
      }
      // Whitespace-only text is rejected, but the stored text keeps its spaces.
      if (rtl::Trim(text).empty()) fail(kNoText, {i, line});
      stringElements_.push_back(TLanguageString::Create(this, glid, i, text));
    }
  } catch (...) {
    // Clears the elements built before the failure, then rethrows, so a failed parse leaves no
    // elements.
    ClearElements();
    throw;
  }
}

TLanguageString* TLanguage::FindStringByGLID(int glid) const {
  // Checks elements in line order, so when a GLID repeats, only its first entry can be found.
  for (TLanguageString* e : stringElements_)
    if (e->GLID == glid) return e;
  return nullptr;
}

TLanguageMemo* TLanguage::FindMemoByGLID(int glid) const {
  for (TLanguageMemo* e : memos_)
    if (e->GLID == glid) return e;
  return nullptr;
}

TLanguageString* TLanguage::FindStringByText(const AnsiString& s) const {
  for (TLanguageString* e : stringElements_)
    if (rtl::AnsiCompareText(e->Text, s) == 0) return e;
  return nullptr;
}

TLanguageMemo* TLanguage::FindMemoByLines(const vcl::TStrings& lines) const {
  // Compares the joined text, so the line count, order and case must all match.
  AnsiString text = lines.Text();
  for (TLanguageMemo* e : memos_)
    if (e->Lines->Text() == text) return e;
  return nullptr;
}

}  // namespace translator
