/*
 * Holds an INI file as a vector of lines and answers each read or change by scanning it.
 * FindSection marks the first header with the name and its body up to the next header, and FindKey
 * finds the first matching key line in that body. Read, Write and the deletions act on those
 * indices, so untouched lines come back from Text unchanged apart from their line ends.
 */
#include "win/ini_text.h"

#include "rtl/strings.h"

namespace win {

namespace {

bool IsComment(const std::string& trimmed) { return !trimmed.empty() && trimmed[0] == ';'; }

// The name of a "[name]" line, or false.
bool SectionName(const std::string& line, std::string& name) {
  std::string t = rtl::Trim(line);
  // Anything after the first ']' is ignored and the name is trimmed, so "[ Boot ] x" names Boot
  // and "[]" names the empty section.
  if (t.size() < 2 || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  name = rtl::Trim(t.substr(1, close - 1));
  return true;
}

bool SplitPair(const std::string& line, std::string& key, std::string& value) {
  std::string t = rtl::Trim(line);
  if (t.empty() || IsComment(t)) return false;
  // Splits at the first '=', so "a=b=c" gives key a and value b=c; a line without '=' is no key
  // line.
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = rtl::Trim(t.substr(0, eq));
  value = rtl::Trim(t.substr(eq + 1));
  return true;
}

std::string Unquote(const std::string& value) {
  // Both ends must carry the same quote character, so 'x' reads as x while "x' is kept whole. A
  // single quote character alone is too short to strip.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

void IniText::Parse(const std::string& text) {
  lines_.clear();
  size_t start = 0;
  // Splits at LF and drops one CR before it, so CR LF and LF files read alike. A final line end
  // adds no empty line: "a\r\nb\n" gives the two lines a and b.
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t stop = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(std::move(line));
    start = stop + 1;
  }
}

std::string IniText::Text() const {
  std::string out;
  for (const std::string& line : lines_) out += line + "\r\n";
  return out;
}

bool IniText::FindSection(const std::string& section, size_t& header, size_t& end) const {
  std::string name;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (!SectionName(lines_[i], name) || !rtl::AnsiSameText(name, section)) continue;
    header = i;
    end = i + 1;
    while (end < lines_.size() && !SectionName(lines_[end], name)) ++end;
    return true;
  }
  return false;
}

bool IniText::FindKey(size_t header, size_t end, const std::string& key, size_t& line) const {
  std::string k, v;
  for (size_t i = header + 1; i < end; ++i)
    if (SplitPair(lines_[i], k, v) && rtl::AnsiSameText(k, key)) {
      line = i;
      return true;
    }
  return false;
}

bool IniText::Read(const std::string& section, const std::string& key, std::string& value) const {
  size_t header, end, line;
  if (!FindSection(section, header, end) || !FindKey(header, end, key, line)) return false;
  std::string k;
  SplitPair(lines_[line], k, value);
  value = Unquote(value);
  return true;
}

std::string IniText::ReadOr(const std::string& section, const std::string& key,
                            const std::string& fallback) const {
  std::string value;
  return Read(section, key, value) ? value : fallback;
}

bool IniText::HasSection(const std::string& section) const {
  size_t header, end;
  return FindSection(section, header, end);
}

std::vector<std::string> IniText::Sections() const {
  std::vector<std::string> names;
  std::string name;
  for (const std::string& line : lines_)
    if (SectionName(line, name)) names.push_back(name);
  return names;
}

std::vector<std::string> IniText::Keys(const std::string& section) const {
  std::vector<std::string> keys;
  size_t header, end;
  if (!FindSection(section, header, end)) return keys;
  std::string k, v;
  for (size_t i = header + 1; i < end; ++i)
    if (SplitPair(lines_[i], k, v)) keys.push_back(k);
  return keys;
}

std::vector<std::string> IniText::Pairs(const std::string& section) const {
  std::vector<std::string> pairs;
  size_t header, end;
  if (!FindSection(section, header, end)) return pairs;
  std::string k, v;
  for (size_t i = header + 1; i < end; ++i)
    if (SplitPair(lines_[i], k, v)) pairs.push_back(k + "=" + v);
  return pairs;
}

void IniText::Write(const std::string& section, const std::string& key, const std::string& value) {
  size_t header, end, line;
  if (!FindSection(section, header, end)) {
    // A new section goes at the end of the file, after one blank line unless the last line is
    // already blank.
    if (!lines_.empty() && !rtl::Trim(lines_.back()).empty()) lines_.push_back("");
    lines_.push_back("[" + section + "]");
    lines_.push_back(key + "=" + value);
    return;
  }
  if (FindKey(header, end, key, line)) {
    // The whole line is rewritten, so any blanks or quotes the old line had are lost.
    lines_[line] = key + "=" + value;
    return;
  }
  // After the section's last non-blank line, so a blank separator stays in place.
  size_t at = end;
  while (at > header + 1 && rtl::Trim(lines_[at - 1]).empty()) --at;
  // Example: a header, then "a=1", a blank line and the next header gives end 3. at steps back to
  // 2, so the new key lands after a=1 and the blank line stays before the next header. An empty
  // body inserts right after the header.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), key + "=" + value);
}

bool IniText::DeleteKey(const std::string& section, const std::string& key) {
  size_t header, end, line;
  if (!FindSection(section, header, end) || !FindKey(header, end, key, line)) return false;
  // Only the first line with the key is removed, so a repeated key further down becomes the one
  // Read finds.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
  return true;
}

bool IniText::EraseSection(const std::string& section) {
  size_t header, end;
  if (!FindSection(section, header, end)) return false;
  // Removes the header through the end of the body, including blank and comment lines before the
  // next header. A later section with the same name stays.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
               lines_.begin() + static_cast<std::ptrdiff_t>(end));
  return true;
}

}  // namespace win
