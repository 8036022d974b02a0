#include "win/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "rtl/settings.h"
#include "rtl/strings.h"
#include "win/files.h"
#include "win/machine_db.h"
#include "win/paths.h"
#include "win/removable_media.h"

namespace win {

namespace {

Machine* current = nullptr;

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

bool ReadHostFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

void WriteHostFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw EMachineError("cannot write " + path);
}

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

int IntSetting(const IniText& ini, const char* section, const char* key, int fallback) {
  return rtl::StrToIntDef(ini.ReadOr(section, key, ""), fallback);
}

// A line "LETTER=DIR" of [Drives], or of [Removable], where DIR holds the media as
// numbered folders and medium 1 is in the drive at first.
Drive DriveOfLine(const std::string& root, const IniText& ini, const std::string& pair, bool removable) {
  size_t eq = pair.find('=');
  std::string letter = pair.substr(0, eq);
  std::string dir = eq == std::string::npos ? "" : pair.substr(eq + 1);
  if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])) || dir.empty())
    throw EMachineError("machine.ini: bad drive line \"" + pair + "\"");
  if (dir[0] != '/') dir = root + "/" + dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
  std::string capacity = ini.ReadOr("Capacity", letter, "");
  int64_t bytes = capacity.empty() ? -1 : std::strtoll(capacity.c_str(), nullptr, 10);
  if (removable) return {upper, dir + "/1", bytes, dir};
  return {upper, dir, bytes, ""};
}

Profile ReadProfile(const std::string& root, const IniText& ini) {
  Profile p;
  p.name = ini.ReadOr("Windows", "Profile", "win98");
  p.platformId = static_cast<DWORD>(IntSetting(ini, "Windows", "PlatformId", 1));
  p.majorVersion = static_cast<DWORD>(IntSetting(ini, "Windows", "MajorVersion", 4));
  p.minorVersion = static_cast<DWORD>(IntSetting(ini, "Windows", "MinorVersion", 10));
  p.buildNumber = static_cast<DWORD>(IntSetting(ini, "Windows", "BuildNumber", 0));
  p.csdVersion = ini.ReadOr("Windows", "CSDVersion", "");
  p.languageId = static_cast<LANGID>(IntSetting(ini, "Windows", "LanguageId", 1033));
  p.ansiCodePage = static_cast<unsigned>(IntSetting(ini, "Windows", "AnsiCodePage", 1252));
  p.oemCodePage = static_cast<unsigned>(IntSetting(ini, "Windows", "OemCodePage", 437));
  p.timeZoneBias = IntSetting(ini, "Windows", "TimeZoneBias", 0);
  p.userName = ini.ReadOr("Windows", "UserName", "User");
  p.screenWidth = IntSetting(ini, "Screen", "Width", 800);
  p.screenHeight = IntSetting(ini, "Screen", "Height", 600);
  Folders& f = p.folders;
  f.windows = ini.ReadOr("Folders", "Windows", "C:\\WINDOWS");
  f.system = ini.ReadOr("Folders", "System", f.windows + "\\SYSTEM");
  f.temp = ini.ReadOr("Folders", "Temp", f.windows + "\\TEMP");
  f.programFiles = ini.ReadOr("Folders", "ProgramFiles", "C:\\Program Files");
  f.commonFiles = ini.ReadOr("Folders", "CommonFiles", f.programFiles + "\\Common Files");
  f.startMenu = ini.ReadOr("Folders", "StartMenu", f.windows + "\\Start Menu");
  f.programs = ini.ReadOr("Folders", "Programs", f.startMenu + "\\Programs");
  f.startup = ini.ReadOr("Folders", "Startup", f.programs + "\\StartUp");
  f.desktop = ini.ReadOr("Folders", "Desktop", f.windows + "\\Desktop");
  f.fonts = ini.ReadOr("Folders", "Fonts", f.windows + "\\FONTS");
  for (const std::string& pair : ini.Pairs("Drives")) p.drives.push_back(DriveOfLine(root, ini, pair, false));
  for (const std::string& pair : ini.Pairs("Removable")) p.drives.push_back(DriveOfLine(root, ini, pair, true));
  return p;
}

void CreateStandardFolders(const Folders& f) {
  for (const std::string* dir : {&f.windows, &f.system, &f.temp, &f.programFiles, &f.commonFiles,
                                 &f.startMenu, &f.programs, &f.startup, &f.desktop, &f.fonts})
    if (!CreateDirectories(*dir))
      throw EMachineError("cannot create the folder " + *dir + " of the machine");
}

void OpenCurrent(const std::string& root, const std::string& profileName) {
  MakeHostDirectories(root);
  std::string iniPath = root + "/machine.ini";
  std::string text;
  if (!ReadHostFile(iniPath, text)) {
    text = BuiltInProfileText(profileName);
    WriteHostFile(iniPath, text);
  }
  IniText ini;
  ini.Parse(text);
  Profile profile = ReadProfile(root, ini);
  for (const Drive& d : profile.drives)
    if (d.hostRoot.compare(0, root.size(), root) == 0) MakeHostDirectories(d.hostRoot);
  sqlite3* db = OpenMachineDbAt(root + "/machine.db");
  current = new Machine(root, db, std::move(ini), std::move(profile));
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

Machine::Machine(std::string root, sqlite3* db, IniText ini, Profile profile)
    : root_(std::move(root)), db_(db), ini_(std::move(ini)), profile_(std::move(profile)) {}

Machine::~Machine() { CloseMachineDb(db_); }

const Drive* Machine::FindDrive(char letter) const {
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const Drive& d : profile_.drives)
    if (d.letter == upper) return &d;
  return nullptr;
}

void Machine::SetDriveRoot(char letter, const std::string& hostRoot) {
  char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (Drive& d : profile_.drives)
    if (d.letter == upper) d.hostRoot = hostRoot;
}

bool Machine::Failing(const std::string& service) const {
  return rtl::StrToIntDef(ini_.ReadOr("Faults", service, "0"), 0) != 0;
}

std::string Machine::Setting(const std::string& section, const std::string& key,
                             const std::string& fallback) const {
  return ini_.ReadOr(section, key, fallback);
}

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

Machine& CurrentMachine() {
  if (!current) OpenCurrent(MachineRootFromEnvironment(), "win98");
  return *current;
}

sqlite3* OpenMachineDbIfAny() { return current ? current->Db() : nullptr; }

void CloseMachine() {
  ForgetResolvedPaths();
  delete current;
  current = nullptr;
}

void InitMachine(const std::string& root, const std::string& profileName) {
  BuiltInProfileText(profileName);  // rejects an unknown name before anything is made
  CloseMachine();
  OpenCurrent(root, profileName);
}

}  // namespace win
