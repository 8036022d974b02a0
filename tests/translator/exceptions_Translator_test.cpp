/*
 * Checks the translator exception classes. Their messages come only from Create and CreateFmt,
 * which look up the English format through GlobalTranslator before formatting. The fixture
 * installs StubTranslator as GlobalTranslator. The stub matches English text without case, returns
 * the target text with the same number, and records the source language of each request. With no
 * translator, or when a translated format cannot take the arguments, the English format is used.
 * support::TranslateMessage follows the same GlobalTranslator.
 */
#include "translator/exceptions_Translator.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>
#include <vector>

#include "rtl/strings.h"
#include "support/translation_hook.h"
#include "vcl/graphics.h"

namespace translator {
namespace {

// Declares a test exception under IException and a second one under that, for the inheritance and
// class-name checks below.
TRANSLATOR_DECLARE_IEXCEPTION(IEInstall, IException);
TRANSLATOR_DECLARE_IEXCEPTION(IEInstallNetLocNil, IEInstall);

// A handler for support::ECustomTamberlyAbnormal therefore also catches every translator
// exception.
static_assert(std::is_base_of_v<support::ECustomTamberlyAbnormal, IException>);
static_assert(std::is_base_of_v<IEInstall, IEInstallNetLocNil>);
// The message reaches an IException only through its translating factories.
static_assert(!std::is_constructible_v<IException, AnsiString>);
static_assert(!std::is_constructible_v<IEInstallNetLocNil, AnsiString>);

// Translates by number between an English table and a target table, finding the
// English text without regard to case, as the translator component does.
class StubTranslator : public TranslatorInterface {
public:
  std::map<int, AnsiString> english, target;
  std::vector<TVornLanguage> sourcesAsked;

  // The first English entry equal to the text without case decides the result. If that number has
  // no target text, or nothing matches, the text comes back as given. Every call records its
  // source language.
  AnsiString TranslateText(TVornLanguage source, const AnsiString& text) override {
    sourcesAsked.push_back(source);
    for (const auto& [glid, englishText] : english) {
      if (!rtl::SameText(englishText, text)) continue;
      auto found = target.find(glid);
      return found == target.end() ? text : found->second;
    }
    return text;
  }
  // Components and fonts are left untouched, since only text lookup matters to these tests.
  TVornLanguage TranslateComponent(TVornLanguage source, vcl::TComponent*) override { return source; }
  TVornLanguage TranslateComponentInto(TVornLanguage source, TVornLanguage, vcl::TComponent*) override {
    return source;
  }
  void ApplyFont(vcl::TControl*, bool) override {}
  void ApplyFontInto(TVornLanguage, vcl::TControl*, bool) override {}
  int TargetCharset() override { return vcl::DEFAULT_CHARSET; }
};

class TranslatedExceptionTest : public testing::Test {
protected:
  void SetUp() override {
    stub.english = {{45, "Please insert disk number %d"}, {2, "Cancel"}};
    stub.target = {{45, "Proszę włożyć dyskietkę numer %d"}, {2, "Anuluj"}};
    // Installing the stub globally routes every exception message through it; TearDown clears it
    // so later tests see no translator.
    GlobalTranslator = &stub;
  }
  void TearDown() override { GlobalTranslator = nullptr; }

  StubTranslator stub;
};

TEST(NoTranslatorTest, MessagesStayEnglish) {
  // Requires that no earlier test left a translator installed.
  ASSERT_EQ(GlobalTranslator, nullptr);
  EXPECT_EQ(IException::Create("Cannot add blank entry to the registry list").Message(),
            "Cannot add blank entry to the registry list");
  EXPECT_EQ(IEInstall::CreateFmt("File %s, disk %d", {"a.dll", 2}).Message(),
            "File a.dll, disk 2");
  EXPECT_EQ(TranslateString("Cancel"), "Cancel");
  EXPECT_EQ(support::TranslateMessage("Cancel"), "Cancel");
}

TEST_F(TranslatedExceptionTest, TranslatesTheFormatIgnoringCaseBeforeFormatting) {
  EXPECT_EQ(IException::CreateFmt("please insert disk number %d", {3}).Message(),
            "Proszę włożyć dyskietkę numer 3");
  EXPECT_EQ(IEInstall::Create("CANCEL").Message(), "Anuluj");
  // One lookup per created exception, each asked with English as the source.
  EXPECT_EQ(stub.sourcesAsked, (std::vector<TVornLanguage>{vlEnglish, vlEnglish}));

  // With number 45 gone from the target, the English match has no translation, so the lowercase
  // format is used as given.
  stub.target.erase(45);
  EXPECT_EQ(IException::CreateFmt("please insert disk number %d", {3}).Message(),
            "please insert disk number 3");
}

TEST_F(TranslatedExceptionTest, FaultyTranslatedFormatFallsBackToTheEnglishOne) {
  // A translation is used only if it accepts the arguments: %s given an integer, or two %d given
  // one value, fall back to the English format, giving "Disk number 3". When the English format
  // cannot take 3 either, the message is that English text unformatted, and the same holds with no
  // translation at all.
  struct Case { const char* translated; const char* english; const char* expected; };
  for (const Case& c : std::initializer_list<Case>{
           {"Dysk numer %s", "Disk number %d", "Disk number 3"},
           {"Dysk %d z %d", "Disk number %d", "Disk number 3"},
           {"Dysk numer %s", "Disk number %s", "Disk number %s"},
           {nullptr, "Disk number %s", "Disk number %s"}}) {
    stub.english = {{7, c.english}};
    stub.target.clear();
    // The null case leaves no target entry, so the lookup returns the English text.
    if (c.translated) stub.target[7] = c.translated;
    EXPECT_EQ(IEInstall::CreateFmt(c.english, {3}).Message(), c.expected) << c.english;
  }
}

TEST_F(TranslatedExceptionTest, DescendantsKeepTheirClassWhenCaughtAbove) {
  try {
    // Create on the descendant builds that class, not its base.
    throw IEInstallNetLocNil::Create("Cancel");
  } catch (const IEInstall& e) {
    // Though caught as IEInstall, the object keeps its own class name and dynamic type.
    EXPECT_STREQ(e.ClassName(), "IEInstallNetLocNil");
    EXPECT_EQ(e.Message(), "Anuluj");
    EXPECT_NE(dynamic_cast<const IEInstallNetLocNil*>(&e), nullptr);
  }
}

TEST_F(TranslatedExceptionTest, SupportMessagesFollowTheGlobalTranslator) {
  EXPECT_EQ(support::TranslateMessage("cancel"), "Anuluj");
  // Clearing the global turns translation off at once for both the support routine and exception
  // messages.
  GlobalTranslator = nullptr;
  EXPECT_EQ(support::TranslateMessage("cancel"), "cancel");
  EXPECT_EQ(IException::Create("cancel").Message(), "cancel");
}

}  // namespace
}  // namespace translator
