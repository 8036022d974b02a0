#include "win/script.h"

#include <stdlib.h>

#include <fstream>
#include <vector>

namespace win {

namespace {

struct ScriptLines {
  std::string path;
  std::vector<std::string> unread;
};

// The process's script state. A function-local object: reading answers never happens
// before start-up, and the lines hold nothing that needs shutting down.
std::optional<ScriptLines>& Script() {
  static std::optional<ScriptLines> script;
  return script;
}

ScriptLines& Loaded() {
  const char* env = ::getenv("TAMBERLY_SCRIPT");
  std::string path = env ? env : "";
  auto& script = Script();
  if (!script || script->path != path) {
    script.emplace();
    script->path = path;
    if (!path.empty()) {
      std::ifstream in(path);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        script->unread.push_back(line);
      }
    }
  }
  return *script;
}

}  // namespace

std::optional<std::string> TakeScriptAnswer(const std::string& keyword) {
  std::vector<std::string>& lines = Loaded().unread;
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    if (it->compare(0, keyword.size(), keyword) != 0) continue;
    if (it->size() == keyword.size() || (*it)[keyword.size()] == ' ') {
      std::string rest = it->size() == keyword.size() ? "" : it->substr(keyword.size() + 1);
      lines.erase(it);
      return rest;
    }
  }
  return std::nullopt;
}

void ResetScriptAnswers() { Script().reset(); }

bool Headless() {
  const char* headless = ::getenv("TAMBERLY_HEADLESS");
  const char* display = ::getenv("DISPLAY");
  return (headless && std::string(headless) == "1") || !display || !*display;
}

}  // namespace win
