/*
 * Keeps the fonts added in this process as a list of the names callers passed, in order. A file is
 * accepted only when its first four bytes match one of four fixed signatures or begin with "MZ".
 * Removal compares names byte by byte without regard to case.
 */
#include "win/fonts.h"

#include <cctype>
#include <cstring>
#include <fstream>

#include "win/files.h"
#include "win/last_error.h"

namespace win {

namespace {

std::vector<std::string> fontTable;

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool IsFontFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  char head[4] = {};
  // A file shorter than four bytes, or one that cannot be opened, fails this read and is refused.
  if (!in.read(head, sizeof head)) return false;
  static const char* const kSignatures[] = {"\x00\x01\x00\x00", "true", "OTTO", "ttcf"};
  for (const char* signature : kSignatures)
    if (std::memcmp(head, signature, 4) == 0) return true;
  return head[0] == 'M' && head[1] == 'Z';
}

}  // namespace

int AddFontResource(const char* fileName) {
  std::string hostPath;
  if (!fileName || !HostPathOf(fileName, hostPath)) return 0;
  if (!IsFontFile(hostPath)) {
    // This open only picks the error: a file that opens but has no signature is a bad format, and
    // one that does not open counts as not found.
    std::ifstream probe(hostPath);
    SetLastError(probe ? ERROR_BAD_FORMAT : ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // A name added twice is listed twice, and each RemoveFontResource call drops only the first
  // match.
  fontTable.push_back(fileName);
  return 1;
}

BOOL RemoveFontResource(const char* fileName) {
  for (auto it = fontTable.begin(); it != fontTable.end(); ++it) {
    if (SameName(*it, fileName ? fileName : "")) {
      fontTable.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

std::vector<std::string> LoadedFontResources() { return fontTable; }

}  // namespace win
