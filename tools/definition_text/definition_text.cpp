/*
 * Puts a maker's UTF-8 licence text into an installation definition as the string list of its one
 * TLicenseDlg object. Lines splits text into lines without their CR, and FirstWord gives the
 * keyword that WithLicence counts nesting by. QuotedLines converts each line to the code page and
 * refuses any line that does not come back unchanged. WithLicence finds the object and walks to
 * its matching end, checking that the object sets no LicenseAgreement itself, then appends the
 * quoted lines to the object's own line.
 */
#include "tools/definition_text/definition_text.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

#include "rtl/codepage.h"
#include "vcl/writer.h"

namespace definition_text {

namespace {

// getline splits at LF and the trailing CR is dropped, so "a\r\nb" and "a\nb\n" both give "a",
// "b"; a final LF adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The first word of a definition line.
std::string FirstWord(const std::string& line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  // The word stops at a blank, ':' or '=', so "  LicenseAgreement.Strings = (" gives
  // "LicenseAgreement.Strings" and "object Lic: TLicenseDlg" gives "object".
  return line.substr(start, line.find_first_of(" \t:=", start) - start);
}

}  // namespace

std::string QuotedLines(const std::string& utf8, unsigned codePage, const std::string& indent) {
  std::string text = utf8.compare(0, 3, "\xEF\xBB\xBF") == 0 ? utf8.substr(3) : utf8;
  const std::vector<std::string> lines = Lines(text);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string converted = rtl::FromUtf8(lines[i], codePage);
    // A character the code page lacks, or bytes that are no UTF-8, do not survive the round trip,
    // so the mismatch names the line, counted from 1.
    if (rtl::ToUtf8(converted, codePage) != lines[i])
      throw Error("line " + std::to_string(i + 1) + " holds a character that code page " + std::to_string(codePage) +
                  " does not have, or bytes that are no UTF-8");
    // The last line gets no newline, so WithLicence can turn every newline into a blank.
    out += indent + vcl::QuotedText(converted) + (i + 1 < lines.size() ? "\n" : "");
  }
  return out;
}

std::string WithLicence(const std::string& definition, const std::string& utf8, unsigned codePage) {
  static const std::regex licenceObject(R"(^\s*object\s+\w+\s*:\s*TLicenseDlg\s*$)", std::regex::icase);
  const std::vector<std::string> lines = Lines(definition);
  // A definition of blank lines has no first word anywhere and counts as empty.
  if (lines.end() == std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return !FirstWord(line).empty();
      }))
    throw Error("the definition is empty");
  // lines.size() marks "not found" for both the object and its end.
  size_t object = lines.size(), end = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!std::regex_match(lines[i], licenceObject)) continue;
    if (object != lines.size()) throw Error("the definition has more than one TLicenseDlg object");
    object = i;
    // Its own end: nested objects and collection items open, "end" and "end>" close.
    int depth = 0;
    for (end = i; end < lines.size(); ++end) {
      const std::string word = FirstWord(lines[end]);
      if (word == "object" || word == "inherited" || word == "inline" || word == "item") ++depth;
      if (word == "end" || word == "end>") --depth;
      // At depth 1 the property belongs to the licence object itself and not to a nested one.
      if (depth == 1 && (word == "LicenseAgreement.Strings" || word == "LicenseAgreement"))
        throw Error("the TLicenseDlg object states a LicenseAgreement: the licence file gives it, so leave it out");
      if (depth == 0) break;
    }
    if (end == lines.size()) throw Error("the TLicenseDlg object has no end");
  }
  if (object == lines.size()) throw Error("the definition has no TLicenseDlg object to take the licence");
  std::string quoted = QuotedLines(utf8, codePage, "");
  // Empty only when the text has no lines at all, as with an empty file.
  if (quoted.empty()) throw Error("the licence file is empty");
  // The whole list goes on the object's own line, so that every line of the maker's
  // definition keeps its number and a load error's line is the maker's.
  std::replace(quoted.begin(), quoted.end(), '\n', ' ');
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i)
    out += lines[i] + (i == object ? " LicenseAgreement.Strings = (" + quoted + ")" : "") + "\n";
  return out;
}

}  // namespace definition_text
