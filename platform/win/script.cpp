#include "win/script.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "rtl/format.h"

namespace win {

namespace {

constexpr const char* kPromptKeywords[] = {"answer", "input", "browse", "disk"};
constexpr const char* kActionKeywords[] = {"click", "set", "select", "screenshot", "during"};

struct ScriptLines {
  std::string path;
  std::vector<std::string> unread;
};

// Everything before the first blank; a line with no blank is all keyword, because npos makes
// substr take the whole line.
std::string KeywordOf(const std::string& line) { return line.substr(0, line.find(' ')); }

template <size_t N> bool OneOf(const std::string& keyword, const char* const (&list)[N]) {
  return std::find(std::begin(list), std::end(list), keyword) != std::end(list);
}

// The process's script state. A function-local object: reading answers never happens
// before start-up, and the lines hold nothing that needs shutting down.
std::optional<ScriptLines>& Script() {
  static std::optional<ScriptLines> script;
  return script;
}

ScriptLines& Loaded() {
  std::string path = ScriptPath();
  auto& script = Script();
  // The cached lines are reused only while the path is unchanged. Naming another file, or none,
  // drops every unread line; with no path, an empty list is cached, so every take finds nothing.
  if (script && script->path == path) return *script;
  ScriptLines lines;
  lines.path = path;
  if (!path.empty()) {
    std::ifstream in(path);
    if (!in) throw EScriptError(rtl::Format("The script file %s is missing", {rtl::AnsiString(path)}));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      // Removing a trailing carriage return lets files with CRLF line endings give the same
      // keywords.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Lines of blanks are skipped, but number still counts them, so error messages give the
      // line's place in the file.
      if (line.find_first_not_of(' ') == std::string::npos) continue;
      std::string keyword = KeywordOf(line);
      if (!OneOf(keyword, kPromptKeywords) && !OneOf(keyword, kActionKeywords))
        throw EScriptError(rtl::Format("Line %d of the script %s begins with no known keyword: %s",
                                       {number, rtl::AnsiString(path), rtl::AnsiString(line)}));
      lines.unread.push_back(line);
    }
  }
  script = std::move(lines);
  return *script;
}

}  // namespace

std::string ScriptPath() {
  const char* env = ::getenv("TAMBERLY_SCRIPT");
  return env ? env : "";
}

std::optional<std::string> TakeScriptAnswer(const std::string& keyword) {
  std::vector<std::string>& lines = Loaded().unread;
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (KeywordOf(*it) != keyword) continue;
    // The keyword matched only when the first blank follows it directly, so for "disk 3" this
    // gives "3", and a bare "disk" gives "".
    std::string rest = it->size() == keyword.size() ? "" : it->substr(keyword.size() + 1);
    lines.erase(it);
    return rest;
  }
  return std::nullopt;
}

std::optional<std::string> NextScriptAction() {
  // Answer lines before the first action are passed over, and nothing is erased.
  for (const std::string& line : Loaded().unread)
    if (OneOf(KeywordOf(line), kActionKeywords)) return line;
  return std::nullopt;
}

std::optional<std::string> TakeScriptAction() {
  std::vector<std::string>& lines = Loaded().unread;
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (!OneOf(KeywordOf(*it), kActionKeywords)) continue;
    std::string line = *it;
    lines.erase(it);
    return line;
  }
  return std::nullopt;
}

void ResetScriptAnswers() { Script().reset(); }

std::optional<int> TakeScriptedDisk(const std::string& drive) {
  std::optional<std::string> answer = TakeScriptAnswer("disk");
  // No unread "disk" line (or no script) means no scripted answer, which is not an error.
  if (!answer) return std::nullopt;
  char* end = nullptr;
  long medium = std::strtol(answer->c_str(), &end, 10);
  // strtol leaves end on the first character it could not use: "3" gives 3, while "3a", "0" and ""
  // are all refused ("" because end stays at its start and medium is 0).
  if (answer->empty() || *end || medium < 1)
    throw EScriptError(rtl::Format("Scripted answer \"disk %s\" to the disk prompt for %s in %s is no medium number",
                                   {rtl::AnsiString(*answer), rtl::AnsiString(drive), rtl::AnsiString(ScriptPath())}));
  return static_cast<int>(medium);
}

bool Headless() {
  const char* headless = ::getenv("TAMBERLY_HEADLESS");
  const char* display = ::getenv("DISPLAY");
  // Headless when TAMBERLY_HEADLESS is exactly "1", or when DISPLAY is unset or empty; "0" with a
  // display set is not headless.
  return (headless && std::string(headless) == "1") || !display || !*display;
}

}  // namespace win
