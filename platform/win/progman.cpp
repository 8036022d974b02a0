/*
 * Serves Program Manager's DDE conversation with PROGMAN.INI as its only state, read and written
 * through the private profile calls. Execute parses the whole text into Macro records, checks
 * every command name, then runs the macros in order. Each command reads the sections it needs and
 * rewrites them with WriteItems and Write. Request renders the same sections as text. Every helper
 * goes back to the file, so nothing is held in memory between calls and each write changes the
 * file at once.
 */
#include "win/progman.h"

#include <cctype>
#include <fstream>
#include <vector>

#include "rtl/strings.h"
#include "win/machine.h"
#include "win/profile_api.h"
#include "win/system_info.h"

namespace win {

namespace {

const char kIni[] = "PROGMAN.INI";

struct Macro {
  std::string command;
  std::vector<std::string> args;
};

// The characters that end a plain argument; they also delimit the macro syntax, so plain text
// cannot reach past its own argument.
bool IsPlainArgChar(char c) { return c != '"' && c != '[' && c != ']' && c != '(' && c != ')' && c != ','; }

void SkipBlanks(const std::string& text, size_t& i) {
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
}

// Quoted: "" inside yields one quote and a missing closing quote fails, e.g. "a""b" gives a"b.
// Plain: text up to a delimiter with trailing blanks cut, e.g. " foo bar ," gives "foo bar".
// Either way the blanks after it are skipped, leaving i on the delimiter.
bool ParseArg(const std::string& text, size_t& i, std::string& arg) {
  SkipBlanks(text, i);
  if (i < text.size() && text[i] == '"') {
    for (++i;; ++i) {
      if (i >= text.size()) return false;
      if (text[i] == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      } else {
        arg += text[i];
      }
    }
  } else {
    while (i < text.size() && IsPlainArgChar(text[i])) arg += text[i++];
    while (!arg.empty() && arg.back() == ' ') arg.pop_back();
  }
  SkipBlanks(text, i);
  return true;
}

// A text such as "[CreateGroup(Games)] [ShowGroup(Games,1)]" gives two macros. Any stray character
// fails the whole text, empty parentheses give one empty argument, and a text with no macro is
// refused.
bool ParseMacros(const std::string& text, std::vector<Macro>& macros) {
  size_t i = 0;
  for (SkipBlanks(text, i); i < text.size(); SkipBlanks(text, i)) {
    if (text[i++] != '[') return false;
    Macro macro;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) macro.command += text[i++];
    if (macro.command.empty()) return false;
    SkipBlanks(text, i);
    if (i < text.size() && text[i] == '(') {
      ++i;
      for (;;) {
        std::string arg;
        if (!ParseArg(text, i, arg)) return false;
        macro.args.push_back(arg);
        if (i < text.size() && text[i] == ',') {
          ++i;
          continue;
        }
        if (i < text.size() && text[i] == ')') {
          ++i;
          break;
        }
        return false;
      }
      SkipBlanks(text, i);
    }
    if (i >= text.size() || text[i++] != ']') return false;
    macros.push_back(std::move(macro));
  }
  return !macros.empty();
}

// A missing key reads as empty; values are cut to 4095 characters by the buffer.
std::string Read(const std::string& section, const std::string& key) {
  std::vector<char> buffer(4096);
  GetPrivateProfileString(section.c_str(), key.c_str(), "", buffer.data(), static_cast<DWORD>(buffer.size()), kIni);
  return buffer.data();
}

void Write(const std::string& section, const std::string& key, const std::string& value) {
  WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kIni);
}

std::string GroupSection(int n) { return "Group" + std::to_string(n); }

int GroupCount() { return static_cast<int>(GetPrivateProfileInt("Groups", "Count", 0, kIni)); }

// The number of a group, 0 when there is none of that name.
int FindGroup(const std::string& name) {
  for (int n = 1, count = GroupCount(); n <= count; ++n)
    if (rtl::AnsiSameText(Read("Groups", GroupSection(n)), name)) return n;
  return 0;
}

struct Item {
  std::string name, line;
};

std::vector<Item> ReadItems(int group) {
  std::vector<Item> items;
  std::string section = GroupSection(group);
  for (int n = 1, count = static_cast<int>(GetPrivateProfileInt(section.c_str(), "Count", 0, kIni)); n <= count; ++n)
    items.push_back({Read(section, "Name" + std::to_string(n)), Read(section, "Item" + std::to_string(n))});
  return items;
}

// Erasing the section first drops NameN and ItemN entries above the new count; items are then
// numbered from 1.
void WriteItems(int group, const std::vector<Item>& items) {
  std::string section = GroupSection(group);
  WritePrivateProfileString(section.c_str(), nullptr, nullptr, kIni);
  Write(section, "Count", std::to_string(items.size()));
  for (size_t n = 0; n < items.size(); ++n) {
    Write(section, "Name" + std::to_string(n + 1), items[n].name);
    Write(section, "Item" + std::to_string(n + 1), items[n].line);
  }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string Arg(const Macro& macro, size_t index) { return index < macro.args.size() ? macro.args[index] : ""; }

// An existing group only becomes active. A new one takes the next number: with Count=2 it is
// written as Group3, Count becomes 3 and [Group3] gets Count=0.
bool CreateGroup(const std::string& name) {
  if (name.empty()) return false;
  int group = FindGroup(name);
  if (!group) {
    group = GroupCount() + 1;
    Write("Groups", GroupSection(group), name);
    Write("Groups", "Count", std::to_string(group));
    WriteItems(group, {});
  }
  Write("Settings", "Active", name);
  return true;
}

bool ShowGroup(const std::string& name) {
  if (!FindGroup(name)) return false;
  Write("Settings", "Active", name);
  return true;
}

// Arguments are placed in the listing order "name","command line",directory,icon path,x,y,icon
// index,hot key. AddItem(notepad.exe) alone gives "notepad.exe","notepad.exe",,,-1,-1,0, because
// the name defaults to the command line, the positions to -1 and the icon index to 0.
bool AddItem(const Macro& macro) {
  int group = FindGroup(Read("Settings", "Active"));
  std::string commandLine = Arg(macro, 0);
  if (!group || commandLine.empty()) return false;
  std::string name = Arg(macro, 1).empty() ? commandLine : Arg(macro, 1);
  std::vector<Item> items = ReadItems(group);
  auto position = [&](size_t index) { return Arg(macro, index).empty() ? std::string("-1") : Arg(macro, index); };
  std::string iconIndex = Arg(macro, 3).empty() ? std::string("0") : Arg(macro, 3);
  items.push_back({name, Quoted(name) + "," + Quoted(commandLine) + "," + Arg(macro, 6) + "," + Arg(macro, 2) + "," +
                             position(4) + "," + position(5) + "," + iconIndex + "," + Arg(macro, 7)});
  WriteItems(group, items);
  return true;
}

// Only the first item of the active group with that name is removed; false when the active group
// or the item does not exist.
bool ReplaceItem(const std::string& name) {
  int group = FindGroup(Read("Settings", "Active"));
  if (!group) return false;
  std::vector<Item> items = ReadItems(group);
  for (size_t n = 0; n < items.size(); ++n)
    if (rtl::AnsiSameText(items[n].name, name)) {
      items.erase(items.begin() + static_cast<long>(n));
      WriteItems(group, items);
      return true;
    }
  return false;
}

bool DeleteGroup(const std::string& name) {
  int group = FindGroup(name), count = GroupCount();
  if (!group) return false;
  // Each later group moves down one number, name and items, keeping Group1..Count contiguous.
  // Deleting Group2 of 3 copies Group3 into Group2, then erases the Group3 entry and section and
  // sets Count to 2.
  for (int n = group; n < count; ++n) {
    Write("Groups", GroupSection(n), Read("Groups", GroupSection(n + 1)));
    WriteItems(n, ReadItems(n + 1));
  }
  WritePrivateProfileString("Groups", GroupSection(count).c_str(), nullptr, kIni);
  WritePrivateProfileString(GroupSection(count).c_str(), nullptr, nullptr, kIni);
  Write("Groups", "Count", std::to_string(count - 1));
  // The active setting is cleared when it named the deleted group, so AddItem fails until another
  // group is chosen.
  if (rtl::AnsiSameText(Read("Settings", "Active"), name)) Write("Settings", "Active", "");
  return true;
}

// Command names compare without regard to case; ShowGroup's second argument is not used.
bool Run(const Macro& macro) {
  const std::string& c = macro.command;
  if (rtl::SameText(c, "CreateGroup")) return CreateGroup(Arg(macro, 0));
  if (rtl::SameText(c, "ShowGroup")) return ShowGroup(Arg(macro, 0));
  if (rtl::SameText(c, "AddItem")) return AddItem(macro);
  if (rtl::SameText(c, "ReplaceItem")) return ReplaceItem(Arg(macro, 0));
  if (rtl::SameText(c, "DeleteGroup")) return DeleteGroup(Arg(macro, 0));
  return false;
}

bool KnownCommand(const std::string& c) {
  for (const char* known : {"CreateGroup", "ShowGroup", "AddItem", "ReplaceItem", "DeleteGroup"})
    if (rtl::SameText(c, known)) return true;
  return false;
}

class ProgramManagerServer final : public DdeServer {
  static bool Carry(const std::string& text) {
    std::vector<Macro> macros;
    if (!ParseMacros(text, macros)) return false;
    // All names are checked before any macro runs, so a text with an unknown command changes
    // nothing.
    for (const Macro& macro : macros)
      if (!KnownCommand(macro.command)) return false;
    for (const Macro& macro : macros)
      if (!Run(macro)) return false;
    return true;
  }

public:
  bool Execute(const std::string& text) override {
    bool done = Carry(text);
    std::string line = text;  // a control byte cannot break the log's lines
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    // The log is opened in append mode for each call and closed when the temporary stream ends
    // with the statement.
    std::ofstream(CurrentMachine().Root() + "/progman.log", std::ios::app) << line << (done ? "" : "\trefused") << '\n';
    return done;
  }

  bool Request(const std::string& item, std::string& data) override {
    data.clear();
    if (rtl::SameText(item, "Groups")) {
      for (int n = 1, count = GroupCount(); n <= count; ++n) data += Read("Groups", GroupSection(n)) + "\r\n";
      return true;
    }
    int group = FindGroup(item);
    if (!group) return false;
    char windows[260];
    GetWindowsDirectory(windows, sizeof windows);
    std::vector<Item> items = ReadItems(group);
    // The header names the group's file after its number, e.g. "Games",<Windows
    // directory>\Group3.GRP,2 for a third group with two items.
    data = Quoted(Read("Groups", GroupSection(group))) + "," + windows + "\\" + GroupSection(group) + ".GRP," +
           std::to_string(items.size()) + "\r\n";
    for (const Item& i : items) data += i.line + "\r\n";
    return true;
  }
};

// The one server instance, handed to every caller of FindDdeServer.
ProgramManagerServer programManager;

}  // namespace

DdeServer* FindDdeServer(const std::string& service, const std::string& topic) {
  if (rtl::SameText(service, "PROGMAN") && rtl::SameText(topic, "PROGMAN") &&
      !CurrentMachine().Failing("ProgramManager"))
    return &programManager;
  return nullptr;
}

}  // namespace win
