// One language of a translator: its string table (numbered "GLID;Text" entries and
// "#GLID" ... "#" memos, "*" comments), parsed into elements whenever it changes,
// and its font settings.
#pragma once
#include <vector>

#include "vcl/graphics.h"
#include "vcl/string_list.h"
#include "translator/types_Translator.h"

namespace translator {

using vcl::AnsiString;

class TLanguage;
class TTranslator;

class TLanguageElement : public vcl::TObject {
  VCL_CLASS(TLanguageElement, vcl::TObject)
public:
  int GLID;
  TLanguage* Owner;
  int LineIndex;  // 0-based; a memo's is that of its opening line
};

// A single-line entry; its text is cut to 255 characters.
class TLanguageString : public TLanguageElement {
  VCL_CLASS(TLanguageString, TLanguageElement)
public:
  static constexpr size_t MaxTextLength = 255;
  virtual void Construct(TLanguage* owner, int glid, int lineIndex, const AnsiString& text);
  AnsiString Text;
};

class TLanguageMemo : public TLanguageElement {
  VCL_CLASS(TLanguageMemo, TLanguageElement)
public:
  virtual void Construct(TLanguage* owner, int glid, int lineIndex, const vcl::TStrings& lines);
  void Destroy() override;
  vcl::TStringList* Lines;
};

// The table's lines. Adding, inserting, moving, loading and clearing re-parse the
// table; Assign parses once at the end; Delete only shifts the line indexes of the
// string elements below the deleted line. Changing a line in place, exchanging and
// sorting keep the elements as they were.
class TLangFormatStrings : public vcl::TStringList {
  VCL_CLASS(TLangFormatStrings, vcl::TStringList)
public:
  void Assign(vcl::TPersistent* source) override;
  int Add(const AnsiString& s) override;
  int AddObject(const AnsiString& s, vcl::TObject* obj) override;
  void AddStrings(const vcl::TStrings& strings) override;
  void Clear() override;
  void Delete(int index) override;
  void Insert(int index, const AnsiString& s) override;
  void LoadFromFile(const AnsiString& fileName) override;
  void LoadFromStream(vcl::TStream& stream) override;
  void Move(int curIndex, int newIndex) override;

  TLanguage* Language;

private:
  void Reparse();
  // Runs operation with the owner's AutoParse off, then parses once; an operation
  // inside another leaves the parse to the outer one.
  template <class F> void WithOneParse(F operation);
  bool inOneParse_ = false;
};

class TLanguage : public vcl::TPersistent {
  VCL_CLASS(TLanguage, vcl::TPersistent)
public:
  using vcl::TPersistent::Construct;
  virtual void Construct(TTranslator* translator, TVornLanguage languageIdent, const AnsiString& textFileName,
                         const AnsiString& bitmapName);
  void Destroy() override;

  TTranslator* Translator() const { return translator_; }
  const AnsiString& BitmapName() const { return bitmapName_; }
  const AnsiString& TextFileName() const { return textFileName_; }
  vcl::TFont* Font() const { return font_; }
  void SetFont(vcl::TFont* font) { font_->Assign(font); }
  bool FontOverride;
  TVornLanguage LanguageIdent() const { return languageIdent_; }
  TLangFormatStrings* Strings() const { return strings_; }
  void SetStrings(TLangFormatStrings* strings) { strings_->Assign(strings); }
  bool AutoParse;

  // Rebuilds the elements from the lines (nothing while AutoParse is off). An
  // invalid line raises a plain exception naming its index and leaves no elements.
  void Parse();
  void ClearElements();

  int StringCount() const { return static_cast<int>(stringElements_.size()); }
  int MemoCount() const { return static_cast<int>(memos_.size()); }
  TLanguageString* StringElements(int i) const { return stringElements_.at(i); }
  TLanguageMemo* MemoElements(int i) const { return memos_.at(i); }

  TLanguageString* FindStringByGLID(int glid) const;
  TLanguageMemo* FindMemoByGLID(int glid) const;
  TLanguageString* FindStringByText(const AnsiString& s) const;  // without case
  TLanguageMemo* FindMemoByLines(const vcl::TStrings& lines) const;  // exactly

private:
  friend class TLangFormatStrings;
  TTranslator* translator_;
  AnsiString bitmapName_;
  AnsiString textFileName_;
  vcl::TFont* font_;
  std::vector<TLanguageMemo*> memos_;
  std::vector<TLanguageString*> stringElements_;
  TVornLanguage languageIdent_;
  TLangFormatStrings* strings_;
};

}  // namespace translator
