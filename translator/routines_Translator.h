// The process-wide translator and the routines through which the rest of the
// program translates without holding one. Each does nothing harmful when there
// is no global translator.
#pragma once
#include <string>

#include "rtl/format.h"
#include "translator/types_Translator.h"

namespace translator {

using AnsiString = std::string;

// What the routines below need of a translator; the translator component
// implements it.
class TranslatorInterface {
public:
  // Text looked up in the source language's table and replaced by the target
  // language's entry of the same number; Text itself when either is missing.
  virtual AnsiString TranslateText(TVornLanguage source, const AnsiString& text) = 0;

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

}  // namespace translator
