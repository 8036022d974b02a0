/*
 * Opens the emulated machine and keeps it as the one current machine. OpenCurrent reads
 * machine.ini, writing a built-in profile's text first when creating, and parses it through
 * ProfileText, whose errors name the offending line. It then builds a Profile, checks that every
 * standard folder lies on a mapped drive, and creates the drive directories under the root. Only
 * after that does it open machine.db and construct the Machine. The steps that need the current
 * machine (media, code pages, time zone, folders, current directory) come last, and a failure
 * there closes the machine again.
 */
#include "win/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "rtl/strings.h"
#include "win/file_entries.h"
#include "win/files.h"
#include "win/machine_db.h"
#include "win/paths.h"
#include "win/removable_media.h"

namespace win {

namespace {

// The open machine, owned here. It is null until CurrentMachine or InitMachine opens one, and
// again after CloseMachine.
Machine* current = nullptr;

// Joined with kCommon by BuiltInProfileText to make the machine.ini written for the "win98"
// profile.
const char* const kWin98 =
    "; The emulated machine's profile.\n"
    "[Windows]\n"
    "Profile=win98\n"
    "PlatformId=1\n"
    "MajorVersion=4\n"
    "MinorVersion=10\n"
    "BuildNumber=1998\n"
    "CSDVersion=\n"
    "LanguageId=1033\n"
    "AnsiCodePage=1252\n"
    "OemCodePage=437\n"
    "TimeZoneBias=0\n"
    "UserName=User\n"
    "\n"
    "[Folders]\n"
    "Windows=C:\\WINDOWS\n"
    "System=C:\\WINDOWS\\SYSTEM\n"
    "Temp=C:\\WINDOWS\\TEMP\n"
    "ProgramFiles=C:\\Program Files\n"
    "CommonFiles=C:\\Program Files\\Common Files\n"
    "StartMenu=C:\\WINDOWS\\Start Menu\n"
    "Programs=C:\\WINDOWS\\Start Menu\\Programs\n"
    "Startup=C:\\WINDOWS\\Start Menu\\Programs\\StartUp\n"
    "Desktop=C:\\WINDOWS\\Desktop\n"
    "Fonts=C:\\WINDOWS\\FONTS\n";

// Joined with kCommon by BuiltInProfileText to make the machine.ini written for the "nt4" profile.
const char* const kNt4 =
    "; The emulated machine's profile.\n"
    "[Windows]\n"
    "Profile=nt4\n"
    "PlatformId=2\n"
    "MajorVersion=4\n"
    "MinorVersion=0\n"
    "BuildNumber=1381\n"
    "CSDVersion=Service Pack 6\n"
    "LanguageId=1033\n"
    "AnsiCodePage=1252\n"
    "OemCodePage=437\n"
    "TimeZoneBias=0\n"
    "UserName=User\n"
    "\n"
    "[Folders]\n"
    "Windows=C:\\WINNT\n"
    "System=C:\\WINNT\\system32\n"
    "Temp=C:\\TEMP\n"
    "ProgramFiles=C:\\Program Files\n"
    "CommonFiles=C:\\Program Files\\Common Files\n"
    "StartMenu=C:\\WINNT\\Profiles\\User\\Start Menu\n"
    "Programs=C:\\WINNT\\Profiles\\User\\Start Menu\\Programs\n"
    "Startup=C:\\WINNT\\Profiles\\User\\Start Menu\\Programs\\Startup\n"
    "Desktop=C:\\WINNT\\Profiles\\User\\Desktop\n"
    "Fonts=C:\\WINNT\\Fonts\n";

// What both profiles share: the drives, the screen and the (empty) fault switches.
const char* const kCommon =
    "\n"
    "; A drive is a host directory, relative to the machine root or absolute.\n"
    "[Drives]\n"
    "C=drive_c\n"
    "Z=/\n"
    "\n"
    "; Removable drives: a folder of media, numbered folders, changed by\n"
    "; `machine insert A: N` or a scripted answer to a disk prompt.\n"
    "[Removable]\n"
    "A=drive_a\n"
    "\n"
    "; Capacity in bytes of a drive that is to fill up, e.g. D=1457664.\n"
    "[Capacity]\n"
    "A=1457664\n"
    "\n"
    "[Screen]\n"
    "Width=800\n"
    "Height=600\n"
    "\n"
    "; Services made to fail for tests, e.g. GetVersionEx=1.\n"
    "[Faults]\n";

// A stream that failed to open is already in a failed state, so the flush check catches both a
// failed open and a failed write.
void WriteHostFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw EMachineError("cannot write " + path);
}

// Creates each prefix that ends at a '/' and ignores mkdir's result, since a prefix may already
// exist. Only the final stat decides success. For "/a/b": the empty prefix is skipped, then "/a"
// and "/a/b" are made.
void MakeHostDirectories(const std::string& path) {
  std::string partial;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    partial = path.substr(0, slash == std::string::npos ? path.size() : slash);
    if (!partial.empty()) ::mkdir(partial.c_str(), 0777);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw EMachineError("cannot create the directory " + path);
}

// machine.ini as read, for messages that name the line of a wrong setting.
class ProfileText {
public:
  // IniText gives the values; this second pass records where each key appears. It also rejects any
  // line without '=' or before the first section. Keys are stored upper-cased, so lookups ignore
  // case, and emplace keeps a duplicate key's first line.
  ProfileText(std::string path, const std::string& text) : path_(std::move(path)) {
    ini_.Parse(text);
    std::istringstream in(text);
    std::string section;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      line = rtl::Trim(line);
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[' && line.find(']') != std::string::npos) {
        section = rtl::UpperCase(rtl::Trim(line.substr(1, line.find(']') - 1)));
      } else if (line.find('=') == std::string::npos || section.empty()) {
        Fail(number, "\"" + line + "\" is not a \"key=value\" line of a [section]");
      } else {
        lines_.emplace(section + '\n' + rtl::UpperCase(rtl::Trim(line.substr(0, line.find('=')))), number);
      }
    }
  }

  const IniText& Ini() const { return ini_; }
  std::string Read(const char* section, const std::string& key, const std::string& fallback) const {
    return ini_.ReadOr(section, key, fallback);
  }
  // An absent or empty key gives the fallback. Text that is not an integer raises an error naming
  // the key's line.
  int ReadInt(const char* section, const char* key, int fallback) const {
    std::string text = Read(section, key, "");
    int value = fallback;
    if (!text.empty() && !rtl::TryStrToInt(text, value)) Wrong(section, key, "is not a number");
    return value;
  }
  [[noreturn]] void Wrong(const std::string& section, const std::string& key, const std::string& what) const {
    auto line = lines_.find(rtl::UpperCase(section) + '\n' + rtl::UpperCase(key));
    Fail(line == lines_.end() ? 0 : line->second, key + "=" + Read(section.c_str(), key, "") + " " + what);
  }
  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw EMachineError(path_ + (line ? " line " + std::to_string(line) : std::string()) + ": " + what);
  }

private:
  std::string path_;
  IniText ini_;
  std::map<std::string, int> lines_;  // "SECTION\nKEY" -> line number of its first occurrence
};

// A capacity in bytes: digits only.
int64_t CapacityOf(const ProfileText& text, const std::string& letter) {
  // Absent means -1, so the drive takes what the host has. Allowing at most 18 digits keeps
  // std::stoll from overflowing: the largest such value, 999999999999999999, fits in int64_t.
  std::string value = text.Read("Capacity", letter, "");
  if (value.empty()) return -1;
  if (value.find_first_not_of("0123456789") != std::string::npos || value.size() > 18)
    text.Wrong("Capacity", letter, "is not a number of bytes");
  return std::stoll(value);
}

unsigned CodePageOf(const ProfileText& text, const char* key, int fallback) {
  // An absent key falls back to the given code page, which must pass the same known-code-page
  // check.
  int codePage = text.ReadInt("Windows", key, fallback);
  if (codePage <= 0 || !rtl::IsKnownCodePage(static_cast<unsigned>(codePage)))
    text.Wrong("Windows", key, "is a code page the machine does not know");
  return static_cast<unsigned>(codePage);
}

// A line "LETTER=DIR" of [Drives], or of [Removable], where DIR holds the media as
// numbered folders and medium 1 is in the drive at first.
Drive DriveOfLine(const std::string& root, const ProfileText& text, const char* section, const std::string& pair) {
  // The letter must be exactly one alphabetic character. A relative directory is joined to the
  // root, and trailing slashes are cut while "/" is kept. With root "/m", the [Removable] line
  // "a=drive_a/" gives letter 'A', hostRoot "/m/drive_a/1" and mediaRoot "/m/drive_a".
  size_t eq = pair.find('=');
  std::string letter = pair.substr(0, eq);
  std::string dir = eq == std::string::npos ? "" : pair.substr(eq + 1);
  if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])) || dir.empty())
    text.Wrong(section, letter, "is not a drive letter and a directory");
  if (dir[0] != '/') dir = root + "/" + dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
  if (std::string(section) == "Removable") return {upper, dir + "/1", CapacityOf(text, letter), dir};
  return {upper, dir, CapacityOf(text, letter), ""};
}

// Folder fallbacks build on folders read earlier, so the order matters. With Windows=C:\WINNT and
// no System key, System becomes C:\WINNT\SYSTEM. [Drives] entries come before [Removable] ones, so
// FindDrive's first match prefers a fixed drive when a letter is in both.
Profile ReadProfile(const std::string& root, const ProfileText& text) {
  Profile p;
  p.name = text.Read("Windows", "Profile", "win98");
  p.platformId = static_cast<DWORD>(text.ReadInt("Windows", "PlatformId", 1));
  p.majorVersion = static_cast<DWORD>(text.ReadInt("Windows", "MajorVersion", 4));
  p.minorVersion = static_cast<DWORD>(text.ReadInt("Windows", "MinorVersion", 10));
  p.buildNumber = static_cast<DWORD>(text.ReadInt("Windows", "BuildNumber", 0));
  p.csdVersion = text.Read("Windows", "CSDVersion", "");
  p.languageId = static_cast<LANGID>(text.ReadInt("Windows", "LanguageId", 1033));
  p.ansiCodePage = CodePageOf(text, "AnsiCodePage", 1252);
  p.oemCodePage = CodePageOf(text, "OemCodePage", 437);
  p.timeZoneBias = text.ReadInt("Windows", "TimeZoneBias", 0);
  p.userName = text.Read("Windows", "UserName", "User");
  p.screenWidth = text.ReadInt("Screen", "Width", 800);
  p.screenHeight = text.ReadInt("Screen", "Height", 600);
  Folders& f = p.folders;
  f.windows = text.Read("Folders", "Windows", "C:\\WINDOWS");
  f.system = text.Read("Folders", "System", f.windows + "\\SYSTEM");
  f.temp = text.Read("Folders", "Temp", f.windows + "\\TEMP");
  f.programFiles = text.Read("Folders", "ProgramFiles", "C:\\Program Files");
  f.commonFiles = text.Read("Folders", "CommonFiles", f.programFiles + "\\Common Files");
  f.startMenu = text.Read("Folders", "StartMenu", f.windows + "\\Start Menu");
  f.programs = text.Read("Folders", "Programs", f.startMenu + "\\Programs");
  f.startup = text.Read("Folders", "Startup", f.programs + "\\StartUp");
  f.desktop = text.Read("Folders", "Desktop", f.windows + "\\Desktop");
  f.fonts = text.Read("Folders", "Fonts", f.windows + "\\FONTS");
  for (const std::string& pair : text.Ini().Pairs("Drives")) p.drives.push_back(DriveOfLine(root, text, "Drives", pair));
  for (const std::string& pair : text.Ini().Pairs("Removable"))
    p.drives.push_back(DriveOfLine(root, text, "Removable", pair));
  return p;
}

// Every standard folder lies on a drive the profile maps.
void CheckFolderDrives(const ProfileText& text, const Profile& p) {
  // keys and folders are parallel arrays; an entry added to one must go at the same place in the
  // other.
  const char* const keys[] = {"Windows", "System", "Temp", "ProgramFiles", "CommonFiles",
                              "StartMenu", "Programs", "Startup", "Desktop", "Fonts"};
  const std::string* const folders[] = {&p.folders.windows, &p.folders.system, &p.folders.temp,
                                        &p.folders.programFiles, &p.folders.commonFiles, &p.folders.startMenu,
                                        &p.folders.programs, &p.folders.startup, &p.folders.desktop,
                                        &p.folders.fonts};
  for (size_t i = 0; i < std::size(keys); ++i) {
    const std::string& folder = *folders[i];
    // The letter comes from an "X:\" prefix; "C:\WINDOWS" gives 'C'. Anything else gives 0, which
    // matches no drive and so is reported as not a full Windows path.
    char letter = folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\'
                      ? static_cast<char>(std::toupper(static_cast<unsigned char>(folder[0])))
                      : 0;
    bool mapped = false;
    for (const Drive& d : p.drives) mapped = mapped || d.letter == letter;
    if (mapped) continue;
    if (!letter) text.Wrong("Folders", keys[i], "is not a full Windows path");
    text.Fail(0, "folder " + std::string(keys[i]) + "=" + folder + " lies on drive " + letter +
                     ": which [Drives] does not map");
  }
}

void CreateStandardFolders(const Folders& f) {
  for (const std::string* dir : {&f.windows, &f.system, &f.temp, &f.programFiles, &f.commonFiles,
                                 &f.startMenu, &f.programs, &f.startup, &f.desktop, &f.fonts})
    if (!CreateDirectories(*dir))
      throw EMachineError("cannot create the folder " + *dir + " of the machine");
}

// A machine.ini already present is kept and profileName ignored; create only decides whether a
// missing one is written. The profile is fully checked before the database or a Machine exists, so
// a wrong setting leaves nothing open.
void OpenCurrent(const std::string& root, const std::string& profileName, bool create) {
  std::string iniPath = root + "/machine.ini";
  std::string text;
  if (!ReadHostFile(iniPath, text)) {
    if (!create)
      throw EMachineError("no machine at " + root + " (it has no machine.ini); \"machine init " + root +
                          "\" makes one");
    MakeHostDirectories(root);
    text = BuiltInProfileText(profileName);
    WriteHostFile(iniPath, text);
  }
  ProfileText profileText(iniPath, text);
  Profile profile = ReadProfile(root, profileText);
  CheckFolderDrives(profileText, profile);
  for (const Drive& d : profile.drives)
    if (d.hostRoot.compare(0, root.size(), root) == 0) MakeHostDirectories(d.hostRoot);
  sqlite3* db = OpenMachineDbAt(root + "/machine.db");
  // From here on, current is set, so a failure must go through CloseMachine to close the database
  // and reset current to null before rethrowing.
  current = new Machine(root, db, profileText.Ini(), std::move(profile));
  try {
    LoadInsertedMedia(*current);
    rtl::SetCodePages(current->GetProfile().ansiCodePage, current->GetProfile().oemCodePage);
    rtl::SetTimeZoneBias(current->GetProfile().timeZoneBias);
    CreateStandardFolders(current->GetProfile().folders);
    ResetCurrentDirectory();
  } catch (...) {
    CloseMachine();
    throw;
  }
}

}  // namespace

// faultsListed_ records whether [Faults] holds any key, letting Failing skip the lookup when it
// holds none.
Machine::Machine(std::string root, sqlite3* db, IniText ini, Profile profile)
    : root_(std::move(root)),
      db_(db),
      ini_(std::move(ini)),
      faultsListed_(!ini_.Keys("Faults").empty()),
      profile_(std::move(profile)) {}

// Closing through CloseMachineDb also finalizes the statements cached for this connection.
Machine::~Machine() { CloseMachineDb(db_); }

// The letter is matched case-insensitively against the upper-case letters DriveOfLine stored; the
// first match wins.
const Drive* Machine::FindDrive(char letter) const {
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const Drive& d : profile_.drives)
    if (d.letter == upper) return &d;
  return nullptr;
}

// Only hostRoot changes; mediaRoot keeps pointing at the folder of numbered media.
void Machine::SetDriveRoot(char letter, const std::string& hostRoot) {
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (Drive& d : profile_.drives)
    if (d.letter == upper) d.hostRoot = hostRoot;
}

// The value is read as an integer, and text that is not a number counts as 0. So "GetVersionEx=1"
// makes the service fail, while "=0" or "=yes" does not.
bool Machine::Failing(const std::string& service) const {
  return faultsListed_ && rtl::StrToIntDef(ini_.ReadOr("Faults", service, "0"), 0) != 0;
}

std::string Machine::Setting(const std::string& section, const std::string& key,
                             const std::string& fallback) const {
  return ini_.ReadOr(section, key, fallback);
}

// Reads in binary mode, so the text keeps its bytes and line endings unchanged.
bool ReadHostFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// A non-empty TAMBERLY_MACHINE wins; otherwise the root is built from HOME, or "/tmp" when HOME is
// unset or empty. A relative root is made absolute from the working directory when getcwd
// succeeds. Trailing slashes are cut, so "m/" in /home/x gives "/home/x/m".
std::string MachineRootFromEnvironment() {
  std::string root;
  if (const char* env = std::getenv("TAMBERLY_MACHINE"); env && *env) {
    root = env;
  } else {
    const char* home = std::getenv("HOME");
    root = std::string(home && *home ? home : "/tmp") + "/.local/share/tamberly/machine";
  }
  if (root[0] != '/') {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) root = std::string(cwd) + "/" + root;
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

std::string BuiltInProfileText(const std::string& profileName) {
  if (profileName == "win98") return std::string(kWin98) + kCommon;
  if (profileName == "nt4") return std::string(kNt4) + kCommon;
  throw EMachineError("unknown profile \"" + profileName + "\" (win98 or nt4)");
}

// Opens without creating, so a root without machine.ini raises EMachineError. The empty profile
// name is never used on this path.
Machine& CurrentMachine() {
  if (!current) OpenCurrent(MachineRootFromEnvironment(), "", false);
  return *current;
}

// Never opens a machine, unlike MachineDb.
sqlite3* OpenMachineDbIfAny() { return current ? current->Db() : nullptr; }

// New entries are written while the database is still open; if writing fails they are dropped
// rather than kept for a later machine. ForgetResolvedPaths runs even when no machine is open, and
// a second call is harmless.
void CloseMachine() {
  if (current) {
    try {
      WriteNewEntries();
    } catch (...) {
      // Those entries get their aliases when next asked for (or keep an old entry's row);
      // no other machine gets their rows.
      DropNewEntries();
    }
  }
  ForgetResolvedPaths();
  delete current;
  current = nullptr;
}

void InitMachine(const std::string& root, const std::string& profileName) {
  // Checking the name first means an unknown profile neither closes the current machine nor
  // creates anything.
  BuiltInProfileText(profileName);  // rejects an unknown name before anything is made
  CloseMachine();
  OpenCurrent(root, profileName, true);
}

}  // namespace win
