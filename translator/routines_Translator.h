// The process-wide translator and the routines through which the rest of the
// program translates without holding one. Each does nothing harmful when there
// is no global translator.
#pragma once
#include <string>

#include "rtl/format.h"
#include "translator/types_Translator.h"

namespace vcl {
class TComponent;
class TControl;
}  // namespace vcl

namespace translator {

using AnsiString = std::string;

// What the routines below need of a translator; the translator component
// implements it.
class TranslatorInterface {
public:
  // Text looked up in the source language's table and replaced by the target
  // language's entry of the same number; Text itself when either is missing.
  virtual AnsiString TranslateText(TVornLanguage source, const AnsiString& text) = 0;
  // Translates the texts of component and of what it owns from source into the
  // target language; returns the language they are in afterwards.
  virtual TVornLanguage TranslateComponent(TVornLanguage source, vcl::TComponent* component) = 0;
  virtual TVornLanguage TranslateComponentInto(TVornLanguage source, TVornLanguage intoLanguage,
                                               vcl::TComponent* component) = 0;
  // Applies the target language's font settings to control and the controls in it.
  virtual void ApplyFont(vcl::TControl* control, bool force) = 0;
  virtual void ApplyFontInto(TVornLanguage language, vcl::TControl* control, bool force) = 0;
  // The font charset ApplyFont sets without force: the one the target's texts are in.
  virtual int TargetCharset() = 0;

protected:
  ~TranslatorInterface() = default;
};

// The first translator constructed while this is empty; emptied again when that
// translator is destroyed. It never owns the translator.
extern TranslatorInterface* GlobalTranslator;

// The global translator's translation of an English text; Text without one.
AnsiString TranslateString(const AnsiString& text);

// The translation of an English format, formatted with args. A translated format
// whose placeholders do not fit the arguments falls back to the English format;
// when that does not fit either, the English format is returned as it stands, so
// a faulty table never replaces the message being reported.
AnsiString TranslateFormat(const AnsiString& format, const rtl::FormatArgs& args);
// Formats a format that is translated already; one whose placeholders do not fit
// the arguments is returned as it stands.
AnsiString FormatTranslated(const AnsiString& format, const rtl::FormatArgs& args);

// The global translator's font and component operations; without one they change
// nothing, and the two translations return source.
void ApplyGlobalFont(vcl::TControl* control, bool force);
void ApplyGlobalFontInto(TVornLanguage language, vcl::TControl* control, bool force);
TVornLanguage TranslateGlobal(TVornLanguage source, vcl::TComponent* component);
TVornLanguage TranslateGlobalInto(TVornLanguage source, TVornLanguage intoLanguage, vcl::TComponent* component);

}  // namespace translator
