/*
 * Answers the input prompt from the next scripted "input" answer: "cancel" returns false, "= TEXT"
 * sets value to TEXT, and anything else raises.
 */
#include "vcl/input_query.h"

#include "rtl/format.h"
#include "win/script.h"

namespace vcl {

bool InputQuery(const rtl::AnsiString& caption, const rtl::AnsiString&, rtl::AnsiString& value) {
  std::optional<std::string> answer = win::TakeScriptAnswer("input");
  if (answer && *answer == "cancel") return false;
  if (answer && answer->rfind("= ", 0) == 0) {
    value = answer->substr(2);
    return true;
  }
  throw win::EScriptError(rtl::Format("No scripted answer to the input prompt \"%s\"", {caption}));
}

}  // namespace vcl
