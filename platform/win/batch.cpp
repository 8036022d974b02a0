/*
 * Interprets batch files line by line and runs any other command line as a program. RunCommand
 * sends a batch file name to RunBatchFile and anything else to RunToExit. RunBatchFile reads the
 * whole file, then hands each line to RunLine, which strips an "@", skips labels and REM, and
 * sends the built-in commands to helpers that work through the Win32 file calls. Lines it does not
 * know go back to RunCommand, so one batch file can call another. Every message, including
 * failures with the system's error text, goes to the one out stream.
 */
#include "win/batch.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "rtl/strings.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/paths.h"
#include "win/processes.h"

namespace win {

namespace {

// The words of a line: blanks separate, double quotes group and are dropped.
std::vector<std::string> Words(const std::string& text) { return SplitCommandLine(text); }

// The directory part keeps its trailing separator, so a name can be appended directly:
// "C:\DOS\*.EXE" gives "C:\DOS\", "A:X" gives "A:", and a bare name gives "".
std::string DirectoryOf(const std::string& path) {
  size_t slash = LastSeparatorOf(path, "\\/:");
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

bool IsDirectory(const std::string& path) {
  // A path whose attributes cannot be read counts as no directory.
  DWORD attributes = GetFileAttributes(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct Entry {
  std::string path;
  bool directory;
};

// The entries a name or wildcard pattern matches, "." and ".." left out.
std::vector<Entry> Matches(const std::string& pattern) {
  std::vector<Entry> entries;
  WIN32_FIND_DATA data;
  HANDLE find = FindFirstFile(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  // FindFirstFile returns bare names, so each one gets the pattern's directory in front; no match
  // or a bad pattern gives an empty list.
  std::string dir = DirectoryOf(pattern);
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..")
      entries.push_back({dir + name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFile(find, &data));
  FindClose(find);
  return entries;
}

// A link (reparse point) goes by itself: the tree it points into stays.
bool DeleteTree(const std::string& path) {
  DWORD attributes = GetFileAttributes(path.c_str());
  // The attributes are read before being reset to normal, so a read-only file or folder can still
  // be removed; a missing path falls through to DeleteFile.
  SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return DeleteFile(path.c_str());
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    for (const Entry& e : Matches(path + "\\*")) DeleteTree(e.path);
  return RemoveDirectory(path.c_str());
}

void Fail(std::ostream& out, const std::string& what) {
  out << what << ": " << SysErrorMessage(GetLastError()) << "\n";
}

std::vector<std::string> Operands(const std::vector<std::string>& words) {
  std::vector<std::string> operands;
  // Every word after the command that does not start with "/" is an operand, so switches such as
  // DELTREE's /Y are ignored; an empty word stays an operand.
  for (size_t i = 1; i < words.size(); ++i)
    if (words[i].empty() || words[i][0] != '/') operands.push_back(words[i]);
  return operands;
}

void Erase(const std::vector<std::string>& operands, std::ostream& out) {
  for (const std::string& pattern : operands) {
    std::vector<Entry> matches = Matches(pattern);
    if (matches.empty()) out << "File not found - " << pattern << "\n";
    for (const Entry& e : matches)
      if (!e.directory && !DeleteFile(e.path.c_str())) Fail(out, "Cannot delete " + e.path);
  }
}

void Deltree(const std::vector<std::string>& operands, std::ostream& out) {
  for (const std::string& pattern : operands)
    for (const Entry& e : Matches(pattern))
      if (!DeleteTree(e.path)) Fail(out, "Cannot delete " + e.path);
}

// MOVE and COPY: sources (wildcards allowed) onto a file name or into a directory.
void Transfer(const std::vector<std::string>& operands, bool move, std::ostream& out) {
  if (operands.size() != 2) {
    out << "Required parameter missing\n";
    return;
  }
  const std::string& target = operands[1];
  std::vector<Entry> matches = Matches(operands[0]);
  if (matches.empty()) out << "File not found - " << operands[0] << "\n";
  for (const Entry& e : matches) {
    std::string destination = target;
    // Into a directory, the source keeps its own name: moving C:\A\X.TXT to C:\B gives C:\B\X.TXT.
    // Otherwise the target is the new name, so several matches all land on that one file.
    if (IsDirectory(target)) destination = target + "\\" + e.path.substr(DirectoryOf(e.path).size());
    // Both calls replace an existing destination; MOVEFILE_COPY_ALLOWED lets a move cross drives
    // by copying and deleting.
    BOOL done = move ? MoveFileEx(e.path.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)
                     : CopyFile(e.path.c_str(), destination.c_str(), FALSE);
    if (!done) Fail(out, std::string(move ? "Cannot move " : "Cannot copy ") + e.path);
  }
}

void Echo(const std::string& rest, std::ostream& out) {
  std::string text = rtl::Trim(rest);
  // ECHO ON and ECHO OFF change nothing here and print nothing; a bare ECHO or ECHO. prints an
  // empty line.
  if (rtl::SameText(text, "on") || rtl::SameText(text, "off")) return;
  out << text << "\n";
}

// CHOICE /T:c,n answers c after n seconds: batch files wait with it.
void Choice(const std::vector<std::string>& words) {
  for (size_t i = 1; i < words.size(); ++i) {
    std::string word = rtl::UpperCase(words[i]);
    // Only /T switches count. For "/T:N,5" the text after the comma is 5, so the thread sleeps 5
    // seconds; zero, negative or unreadable waits are skipped, and any wait is capped at 99
    // seconds.
    if (!word.starts_with("/T")) continue;
    size_t comma = word.find(',');
    int seconds = 0;
    if (comma != std::string::npos && rtl::TryStrToInt(word.substr(comma + 1), seconds) && seconds > 0)
      std::this_thread::sleep_for(std::chrono::seconds(std::min(seconds, 99)));
  }
}

void RunLine(std::string line, std::ostream& out) {
  line = rtl::Trim(line);
  // The "@" is only removed; it changes nothing about echoing.
  if (!line.empty() && line[0] == '@') line = rtl::Trim(line.substr(1));
  if (line.empty() || line[0] == ':') return;
  size_t end = line.find_first_of(" \t");
  std::string command = rtl::UpperCase(line.substr(0, end));
  // The command word ends at the first blank, so "ECHO." written without a space is its own
  // command with an empty rest.
  std::string rest = end == std::string::npos ? "" : line.substr(end + 1);
  if (command == "REM") return;
  if (command == "ECHO" || command == "ECHO.") {
    Echo(rest, out);
    return;
  }
  std::vector<std::string> words = Words(line);
  if (command == "IF") {
    // IF [NOT] EXIST path command
    size_t at = 1;
    bool negate = at < words.size() && rtl::SameText(words[at], "NOT");
    if (negate) ++at;
    // EXIST and its path must both be there; for "IF NOT EXIST X.TMP DEL Y", at is 2 and words 2
    // and 3 are EXIST and X.TMP.
    if (at + 2 > words.size() || !rtl::SameText(words[at], "EXIST")) {
      out << "Syntax error\n";
      return;
    }
    // A wildcard path counts as existing when anything matches it.
    bool exists = !Matches(words[at + 1]).empty();
    if (exists == negate) return;
    // The command is the rest of the line after the path as written.
    size_t pos = 0;
    // Skips at + 2 tokens (IF, NOT when given, EXIST, the path) on the raw line, so the command
    // keeps its own quoting and spacing; a quote toggles whether blanks end a token.
    for (size_t token = 0; token < at + 2; ++token) {
      pos = line.find_first_not_of(" \t", pos);
      bool quoted = false;
      for (; pos < line.size() && (quoted || (line[pos] != ' ' && line[pos] != '\t')); ++pos)
        if (line[pos] == '"') quoted = !quoted;
    }
    if (pos >= line.size()) return;
    // The rest runs as a full line, so it may be another IF or a built-in command.
    RunLine(line.substr(pos), out);
  } else if (command == "CHOICE") {
    Choice(words);
  } else if (command == "ERASE" || command == "DEL") {
    Erase(Operands(words), out);
  } else if (command == "DELTREE") {
    Deltree(Operands(words), out);
  } else if (command == "MOVE" || command == "COPY") {
    Transfer(Operands(words), command == "MOVE", out);
  } else {
    // Anything else, another batch file included, goes through RunCommand, and its exit code is
    // dropped.
    RunCommand(line, out);
  }
}

}  // namespace

bool IsBatchFile(const std::string& path) {
  std::string upper = rtl::UpperCase(path);
  // Requiring more than four characters keeps a bare ".BAT" from counting; the case is folded, so
  // x.cmd counts.
  return upper.size() > 4 && (upper.ends_with(".BAT") || upper.ends_with(".CMD"));
}

DWORD RunCommand(const std::string& commandLine, std::ostream& out) {
  std::vector<std::string> words = Words(commandLine);
  if (words.empty()) return 0;
  // A batch file runs in this process, named by the first word only; the other words are not
  // passed on.
  if (IsBatchFile(words[0])) return RunBatchFile(words[0], out);
  // Text already buffered is written before the program starts and is waited for.
  out.flush();
  DWORD code = 0;
  // RunToExit waits for the program; if it cannot be started, the system message is written and
  // the exit code is 1.
  if (!RunToExit(commandLine, code)) {
    Fail(out, "Bad command or file name " + words[0]);
    return 1;
  }
  return code;
}

DWORD RunBatchFile(const std::string& path, std::ostream& out) {
  std::string host;
  std::ifstream in;
  // A path that does not map to a host file is reported like an absent batch file.
  if (HostPathOf(path, host)) in.open(host, std::ios::binary);
  if (!in) {
    out << "Batch file missing - " << path << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();  // read whole: a batch file may erase itself
  in.close();
  for (std::string line; std::getline(text, line);) RunLine(line, out);
  // The result is 0 once the file was read, whatever its lines did.
  return 0;
}

}  // namespace win
