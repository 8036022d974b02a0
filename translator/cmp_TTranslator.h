// The translator component: one TLanguage per language, the target language, text,
// number and memo translation, the walk that translates a component's texts in
// place, and the target language's fonts. The first translator constructed while
// there is none becomes the GlobalTranslator.
#pragma once
#include <array>

#include "translator/cmp_TLanguage.h"
#include "translator/routines_Translator.h"
#include "vcl/buttons.h"
#include "vcl/std_ctrls.h"

namespace translator {

class TTranslator : public vcl::TComponent, public TranslatorInterface {
  VCL_CLASS(TTranslator, vcl::TComponent)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;

  int LanguageCount() const { return static_cast<int>(languageList_.size()); }
  TLanguage* Languages(int i) const { return languageList_.at(i); }
  TLanguage* LanguageOf(TVornLanguage value) const;  // nil for vlUser
  // The language of the user's Windows; nil when it cannot be told.
  TLanguage* UserLanguage() const;
  // UserLanguage for vlUser, else LanguageOf(TranslateIntoLanguage).
  TLanguage* TargetLanguage() const;

  TVornLanguage TranslateIntoLanguage() const { return translateInto_; }
  void SetTranslateIntoLanguage(TVornLanguage value);  // fires OnLanguageChange
  vcl::TNotifyEvent OnLanguageChange;

  AnsiString TranslateText(TVornLanguage source, const AnsiString& text) override;
  AnsiString TranslateGLID(int glid, const AnsiString& defaultText);
  void TranslateLines(TVornLanguage source, const vcl::TStrings& lines, vcl::TStrings& result);
  // Translates component's string properties (never Name), memo lines, list-view
  // columns and list items, then the components it owns other than forms. A control
  // is hidden meanwhile (not a form or an image) and a label's AutoSize is off.
  // Returns the target language when its table has any line, else source.
  TVornLanguage TranslateComponent(TVornLanguage source, vcl::TComponent* component) override;
  // The same with intoLanguage as the target for the duration, restored afterwards.
  TVornLanguage TranslateComponentInto(TVornLanguage source, TVornLanguage intoLanguage,
                                       vcl::TComponent* component) override;
  // The target language's font settings; an empty target table means English ones
  // unless force is set.
  void ApplyFont(vcl::TControl* control, bool force) override;
  void ApplyFontInto(TVornLanguage language, vcl::TControl* control, bool force) override;
  int TargetCharset() override;

  // The published language properties read and copy into the owned objects.
  template <TVornLanguage L> TLanguage* Language() const { return languages_[L]; }
  template <TVornLanguage L> void SetLanguage(TLanguage* source) { CopyLanguage(languages_[L], source); }

private:
  static void CopyLanguage(TLanguage* target, TLanguage* source);
  TLanguage* SourceLanguage(TVornLanguage source) const;
  TLanguage* FontLanguage(bool force) const;  // whose font settings ApplyFont applies; nil for none

  std::array<TLanguage*, VornLanguageCount> languages_;  // none for vlUser
  TVornLanguage translateInto_;
  std::vector<TLanguage*> languageList_;
};

// Set when a translator was made for a form that had none at design time.
extern TTranslator* AutoCreatedTranslator;

// A label and a bitmap button that name their caption by string number: a GLID
// above 0 takes the target table's text of that number; 0 leaves the caption to be
// translated by its text; below 0 leaves the control untranslated.
class TTranslateLabel : public vcl::TLabel {
  VCL_CLASS(TTranslateLabel, vcl::TLabel)
public:
  int GLID;
};

class TTranslateBitBtn : public vcl::TBitBtn {
  VCL_CLASS(TTranslateBitBtn, vcl::TBitBtn)
public:
  int GLID;
};

}  // namespace translator
