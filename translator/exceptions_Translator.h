// IException: the base of the exceptions whose English message or format is
// translated before it is stored. Raise them through their factories:
//   throw IEInstall::CreateFmt("Cannot find %s", {name});
#pragma once
#include "rtl/format.h"
#include "support/exceptions_Tamberly.h"
#include "translator/routines_Translator.h"

namespace translator {

class IException : public support::ECustomTamberlyAbnormal {
public:
  static IException Create(const AnsiString& msg) { return IException(TranslateString(msg)); }
  static IException CreateFmt(const AnsiString& fmt, const rtl::FormatArgs& args) {
    return IException(TranslateFormat(fmt, args));
  }
  // For a format the caller translated (and adjusted) itself.
  static IException CreateTranslatedFmt(const AnsiString& fmt, const rtl::FormatArgs& args) {
    return IException(FormatTranslated(fmt, args));
  }
  const char* ClassName() const noexcept override { return "IException"; }

protected:
  // Takes the message already translated; only the factories call it.
  explicit IException(AnsiString translatedMessage)
      : ECustomTamberlyAbnormal(std::move(translatedMessage)) {}
};

}  // namespace translator

// Declares a descendant of IException that adds nothing but its class name, with
// IException's factories.
#define TRANSLATOR_DECLARE_IEXCEPTION(Name, Parent)                                    \
  class Name : public Parent {                                                         \
  public:                                                                              \
    static Name Create(const ::translator::AnsiString& msg) {                          \
      return Name(::translator::TranslateString(msg));                                 \
    }                                                                                  \
    static Name CreateFmt(const ::translator::AnsiString& fmt,                         \
                          const ::rtl::FormatArgs& args) {                             \
      return Name(::translator::TranslateFormat(fmt, args));                           \
    }                                                                                  \
    static Name CreateTranslatedFmt(const ::translator::AnsiString& fmt,               \
                                    const ::rtl::FormatArgs& args) {                   \
      return Name(::translator::FormatTranslated(fmt, args));                          \
    }                                                                                  \
    const char* ClassName() const noexcept override { return #Name; }                  \
                                                                                       \
  protected:                                                                           \
    explicit Name(::translator::AnsiString translatedMessage)                          \
        : Parent(std::move(translatedMessage)) {}                                      \
  }
