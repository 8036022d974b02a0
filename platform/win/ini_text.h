// The text of an INI file as Windows' profile functions treat it: "[section]" lines,
// "key=value" lines, section and key names compared without case (first occurrence
// wins), blanks around names and values ignored, a value in matching quotes read
// without them, lines starting with ";" are comments. Changes keep every other line.
#pragma once
#include <string>
#include <vector>

namespace win {

class IniText {
public:
  void Parse(const std::string& text);
  std::string Text() const;  // lines ended by CR LF
  bool Empty() const { return lines_.empty(); }

  bool Read(const std::string& section, const std::string& key, std::string& value) const;
  std::string ReadOr(const std::string& section, const std::string& key,
                     const std::string& fallback) const;
  bool HasSection(const std::string& section) const;
  std::vector<std::string> Sections() const;
  std::vector<std::string> Keys(const std::string& section) const;
  // The key lines of a section as "key=value", blanks around both removed.
  std::vector<std::string> Pairs(const std::string& section) const;

  void Write(const std::string& section, const std::string& key, const std::string& value);
  bool DeleteKey(const std::string& section, const std::string& key);
  bool EraseSection(const std::string& section);

private:
  // Index of the section's header line and the end of its body, or false.
  bool FindSection(const std::string& section, size_t& header, size_t& end) const;
  bool FindKey(size_t header, size_t end, const std::string& key, size_t& line) const;
  std::vector<std::string> lines_;
};

}  // namespace win
