/*
 * Implements the field, backslash and file-name routines declared in the header, working byte by
 * byte on std::string. SplitToList asks CountFields how many pieces to add, so the two always
 * agree on a trailing separator. The two backslash routines share one check of the final byte.
 */
#include "support/routines_Strings.h"

#include <algorithm>
#include <string_view>

#include "vcl/string_list.h"
#include "vcl/sysutils_files.h"

namespace support {

int CountFields(const AnsiString& text, char sep) {
  int count = static_cast<int>(std::count(text.begin(), text.end(), sep));
  if (!text.empty() && text.back() != sep) ++count;
  return count;
}

// Skips n-1 separators, and gives an empty string if they run out first. For 'a;b;c' with n 2,
// start moves to 2, the next ';' is at 3, so substr(2, 1) gives 'b'.
AnsiString ExtractField(const AnsiString& text, int n, char sep) {
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    size_t found = text.find(sep, start);
    if (found == AnsiString::npos) return {};
    start = found + 1;
  }
  size_t end = text.find(sep, start);
  return text.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start);
}

void SplitToList(const AnsiString& text, char sep, vcl::TStrings* list) {
  list->Clear();
  const int count = CountFields(text, sep);
  size_t start = 0;
  for (int i = 0; i < count; ++i) {
    size_t end = text.find(sep, start);
    // The last field has no separator after it, so it runs to the end of the text.
    if (end == AnsiString::npos) end = text.size();
    list->Add(text.substr(start, end - start));
    start = end + 1;
  }
}

namespace {

// Whether the path ends with a "\\" of its own, not the trail byte 0x5C of a double-byte character.
bool EndsWithBackslash(const AnsiString& path) {
  // LastDelimiter gives a 1-based position, so it equals the size only when that routine itself
  // takes the final byte as the last backslash.
  return !path.empty() && path.back() == '\\' && vcl::LastDelimiter("\\", path) == static_cast<int>(path.size());
}

}  // namespace

AnsiString AddTrailingBackslash(const AnsiString& path) {
  if (path.empty() || EndsWithBackslash(path)) return path;
  return path + '\\';
}

AnsiString RemoveTrailingBackslash(const AnsiString& path) {
  if (EndsWithBackslash(path)) return path.substr(0, path.size() - 1);
  return path;
}

AnsiString TextAfterColon(const AnsiString& path) {
  size_t colon = path.find(':');
  return colon == AnsiString::npos ? AnsiString() : path.substr(colon + 1);
}

AnsiString MakeValidFileName(const AnsiString& text) {
  // '/' is tested before this set, so it is replaced by '-' rather than dropped.
  constexpr std::string_view dropped = "\"*:;<>?\\|";
  AnsiString result;
  result.reserve(text.size());
  for (char c : text) {
    if (c == '/')
      result += '-';
    else if (dropped.find(c) == std::string_view::npos)
      result += c;
  }
  return result;
}

}  // namespace support
