/*
 * Translates text, memos and whole component trees through shared GLIDs. A text is looked up in
 * the source language to find its GLID, and the target language's entry with that GLID replaces
 * it; any miss keeps the original. A TTranslator owns one TLanguage per language except vlUser,
 * held by index in languages_ and in languageList_ for searching. vlUser resolves to the language
 * of the user's default language ID. TranslateComponentInto and ApplyFontInto switch the target
 * only for one call.
 */
#include "translator/cmp_TTranslator.h"

#include "rtl/strings.h"
#include "translator/routines_Languages.h"
#include "vcl/com_ctrls.h"
#include "vcl/forms.h"
#include "vcl/owned.h"
#include "win/system_info.h"

namespace translator {

// Publishes the property "lgX", which is read and written through Language<vlX> and
// SetLanguage<vlX>.
#define LANGUAGE_PROPERTY(L) \
  vcl::Property<&TTranslator::Language<vl##L>, &TTranslator::SetLanguage<vl##L>>("lg" #L)

VCL_CLASS_IMPLEMENT(TTranslator, LANGUAGE_PROPERTY(ChineseSimplified), LANGUAGE_PROPERTY(ChineseTraditional),
                    LANGUAGE_PROPERTY(Czech), LANGUAGE_PROPERTY(Danish), LANGUAGE_PROPERTY(Dutch),
                    LANGUAGE_PROPERTY(English), LANGUAGE_PROPERTY(French), LANGUAGE_PROPERTY(German),
                    LANGUAGE_PROPERTY(Greek), LANGUAGE_PROPERTY(Hebrew), LANGUAGE_PROPERTY(Italian),
                    LANGUAGE_PROPERTY(Japanese), LANGUAGE_PROPERTY(Korean), LANGUAGE_PROPERTY(NorwegianBokmal),
                    LANGUAGE_PROPERTY(NorwegianNynorsk), LANGUAGE_PROPERTY(Polish), LANGUAGE_PROPERTY(Portugese),
                    LANGUAGE_PROPERTY(Russian), LANGUAGE_PROPERTY(Spanish), LANGUAGE_PROPERTY(Vietnamese),
                    vcl::Property<&TTranslator::TranslateIntoLanguage, &TTranslator::SetTranslateIntoLanguage>(
                        "TranslateIntoLanguage")
                        .Default(vlUser));
VCL_CLASS_IMPLEMENT(TTranslateLabel, vcl::Property<&TTranslateLabel::GLID>("GLID"));
VCL_CLASS_IMPLEMENT(TTranslateBitBtn, vcl::Property<&TTranslateBitBtn::GLID>("GLID"));

#undef LANGUAGE_PROPERTY

// Constructing a translator frees the one held here and clears the pointer.
TTranslator* AutoCreatedTranslator = nullptr;

namespace {

// Puts a field back when the scope ends, also by an exception.
class RestoreTarget {
public:
  // Saves the old value before assigning the new one. The destructor puts the old value back even
  // when an exception leaves the scope.
  RestoreTarget(TVornLanguage& field, TVornLanguage value) : field_(field), saved_(field) { field = value; }
  ~RestoreTarget() { field_ = saved_; }
  RestoreTarget(const RestoreTarget&) = delete;
  RestoreTarget& operator=(const RestoreTarget&) = delete;

private:
  TVornLanguage& field_;
  TVornLanguage saved_;
};

}  // namespace

void TTranslator::Construct(vcl::TComponent* owner) {
  vcl::TComponent::Construct(owner);
  // The global is cleared before Free, so it never names a freed translator.
  if (TTranslator* designed = AutoCreatedTranslator) {
    AutoCreatedTranslator = nullptr;
    vcl::Free(designed);
  }
  for (int i = 0; i < VornLanguageCount; ++i) {
    auto value = static_cast<TVornLanguage>(i);
    // vlUser gets no TLanguage of its own, so LanguageOf never finds one for it.
    if (value == vlUser) continue;
    const TLanguageInfo& info = LanguageInfo(value);
    languages_[i] = TLanguage::Create(this, value, AnsiString(info.TextFileName), AnsiString(info.BitmapName));
    languageList_.push_back(languages_[i]);
  }
  translateInto_ = vlUser;
  // The first translator constructed becomes global. Destroy clears the global only if it names
  // this translator.
  if (!GlobalTranslator) GlobalTranslator = this;
}

void TTranslator::Destroy() {
  // The search list is emptied first, so no lookup during teardown can return a language that is
  // being freed.
  languageList_.clear();
  for (TLanguage*& language : languages_) vcl::FreeAndNil(language);
  if (GlobalTranslator == this) GlobalTranslator = nullptr;
  if (AutoCreatedTranslator == this) AutoCreatedTranslator = nullptr;
  vcl::TComponent::Destroy();
}

void TTranslator::CopyLanguage(TLanguage* target, TLanguage* source) {
  if (!source || source == target) return;
  target->SetFont(source->Font());
  target->FontOverride = source->FontOverride;
  // Assign copies the lines through WithOneParse, so the target is parsed once and can throw on a
  // bad line.
  target->SetStrings(source->Strings());
}

TLanguage* TTranslator::LanguageOf(TVornLanguage value) const {
  for (TLanguage* language : languageList_)
    if (language->LanguageIdent() == value) return language;
  return nullptr;
}

TLanguage* TTranslator::UserLanguage() const {
  try {
    // An exception from the lookup of the language ID counts as having no user language, which
    // leaves texts untranslated.
    return LanguageOf(LanguageFromLangID(win::GetUserDefaultLangID()));
  } catch (const std::exception&) {
    return nullptr;
  }
}

TLanguage* TTranslator::TargetLanguage() const {
  return translateInto_ == vlUser ? UserLanguage() : LanguageOf(translateInto_);
}

TLanguage* TTranslator::SourceLanguage(TVornLanguage source) const {
  return source == vlUser ? UserLanguage() : LanguageOf(source);
}

void TTranslator::SetTranslateIntoLanguage(TVornLanguage value) {
  translateInto_ = value;
  // The change event fires on every set, even when the value is the same as before.
  if (OnLanguageChange) OnLanguageChange(this);
}

AnsiString TTranslator::TranslateText(TVornLanguage source, const AnsiString& text) {
  // For example, with source text "Cancel" found as GLID 7 and a target line "7;Abbrechen", the
  // result is "Abbrechen". A missing source language, entry, target or translation returns the
  // text unchanged.
  TLanguage* from = SourceLanguage(source);
  if (!from) return text;
  TLanguageString* entry = from->FindStringByText(text);
  if (!entry) return text;
  TLanguage* into = TargetLanguage();
  if (!into) return text;
  TLanguageString* translated = into->FindStringByGLID(entry->GLID);
  return translated ? translated->Text : text;
}

AnsiString TTranslator::TranslateGLID(int glid, const AnsiString& defaultText) {
  TLanguage* into = TargetLanguage();
  TLanguageString* translated = into ? into->FindStringByGLID(glid) : nullptr;
  return translated ? translated->Text : defaultText;
}

void TTranslator::TranslateLines(TVornLanguage source, const vcl::TStrings& lines, vcl::TStrings& result) {
  // The result starts as a copy of the lines and is replaced only when every lookup succeeds.
  result.Assign(const_cast<vcl::TStrings*>(&lines));
  TLanguage* from = SourceLanguage(source);
  if (!from) return;
  TLanguageMemo* memo = from->FindMemoByLines(lines);
  if (!memo) return;
  TLanguage* into = TargetLanguage();
  if (!into) return;
  if (TLanguageMemo* translated = into->FindMemoByGLID(memo->GLID)) result.Assign(translated->Lines);
}

TVornLanguage TTranslator::TranslateComponent(TVornLanguage source, vcl::TComponent* component) {
  if (!component) return source;
  auto* control = component->Is<vcl::TControl>() ? static_cast<vcl::TControl*>(component) : nullptr;
  auto* label = component->Is<vcl::TCustomLabel>() ? static_cast<vcl::TCustomLabel*>(component) : nullptr;
  bool wasVisible = false, wasAutoSize = false;
  if (control) {
    wasVisible = control->Visible();
    // Controls other than forms and images are hidden, and labels lose AutoSize, while their texts
    // and children change. Both are restored after the recursion.
    if (!control->Is<vcl::TCustomForm>() && !control->Is<vcl::TImage>()) control->SetVisible(false);
  }
  if (label) {
    wasAutoSize = label->AutoSize();
    label->SetAutoSize(false);
  }

  bool handled = false;
  auto byNumber = [&](vcl::TControl* c, int glid) {
    if (glid > 0) c->SetCaption(TranslateGLID(glid, c->Caption()));
    // A positive GLID translates the caption by number. Any nonzero GLID, negative ones included,
    // skips the property-based translation below, while zero leaves the component to it.
    handled = glid != 0;
  };
  if (component->Is<TTranslateLabel>()) byNumber(control, static_cast<TTranslateLabel*>(component)->GLID);
  if (component->Is<TTranslateBitBtn>()) byNumber(control, static_cast<TTranslateBitBtn*>(component)->GLID);

  if (!handled) {
    for (const vcl::TPropInfo* prop : vcl::GetPropList(component->ClassType())) {
      // Only writable string properties other than Name are translated, and blank values are left
      // as they are.
      if (prop->Kind != vcl::TTypeKind::String || !prop->SetStr || rtl::SameText(prop->Name, "NAME")) continue;
      AnsiString value = prop->GetStr(component);
      if (!rtl::Trim(value).empty()) prop->SetStr(component, TranslateText(source, value));
    }
    if (component->Is<vcl::TCustomMemo>()) {
      auto* memo = static_cast<vcl::TCustomMemo*>(component);
      vcl::Owned<vcl::TStringList> translated(vcl::TStringList::Create());
      TranslateLines(source, *memo->Lines(), *translated);
      memo->Lines()->Assign(translated.get());
    } else if (component->Is<vcl::TCustomListView>()) {
      vcl::TListColumns* columns = static_cast<vcl::TCustomListView*>(component)->Columns();
      for (int i = 0; i < columns->Count(); ++i)
        columns->Items(i)->Caption = TranslateText(source, columns->Items(i)->Caption);
    } else {
      vcl::TStrings* items = nullptr;
      if (component->Is<vcl::TCustomListBox>()) items = static_cast<vcl::TCustomListBox*>(component)->Items();
      if (component->Is<vcl::TCustomComboBox>()) items = static_cast<vcl::TCustomComboBox*>(component)->Items();
      if (component->Is<vcl::TCustomRadioGroup>()) items = static_cast<vcl::TCustomRadioGroup*>(component)->Items();
      if (items)
        for (int i = 0; i < items->Count(); ++i) items->Put(i, TranslateText(source, items->Get(i)));
    }
  }

  for (int i = 0; i < component->ComponentCount(); ++i) {
    vcl::TComponent* owned = component->Components(i);
    // Owned forms are not descended into.
    if (!owned->Is<vcl::TCustomForm>()) TranslateComponent(source, owned);
  }

  TLanguage* target = TargetLanguage();
  // Returns the target's identifier when a target exists and has lines, otherwise the source. When
  // the target is vlUser, the value returned is vlUser itself, not the resolved language.
  TVornLanguage result = target && target->Strings()->Count() > 0 ? translateInto_ : source;
  if (label) label->SetAutoSize(wasAutoSize);
  if (control) {
    control->SetVisible(wasVisible);
    // The control is realigned after its visibility is restored.
    if (control->Is<vcl::TWinControl>()) static_cast<vcl::TWinControl*>(control)->Realign();
  }
  return result;
}

TVornLanguage TTranslator::TranslateComponentInto(TVornLanguage source, TVornLanguage intoLanguage,
                                                  vcl::TComponent* component) {
  RestoreTarget restore(translateInto_, intoLanguage);
  return TranslateComponent(source, component);
}

TLanguage* TTranslator::FontLanguage(bool force) const {
  TLanguage* language = TargetLanguage();
  // A target with an empty table uses English's font settings unless force is set.
  if (language && language->Strings()->Count() == 0 && !force) language = languages_[vlEnglish];
  return language;
}

void TTranslator::ApplyFont(vcl::TControl* control, bool force) {
  if (!control) return;
  if (TLanguage* language = FontLanguage(force)) ApplyLanguageFont(control, language);
}

int TTranslator::TargetCharset() {
  TLanguage* language = FontLanguage(false);
  if (!language) return vcl::DEFAULT_CHARSET;
  // With FontOverride set, the language's own font charset wins; otherwise the charset comes from
  // the language identifier.
  return language->FontOverride ? language->Font()->Charset() : LanguageCharset(language->LanguageIdent());
}

void TTranslator::ApplyFontInto(TVornLanguage language, vcl::TControl* control, bool force) {
  RestoreTarget restore(translateInto_, language);
  ApplyFont(control, force);
}

}  // namespace translator
