// The emulated machine: a root directory holding machine.ini (the profile) and
// machine.db, and the host directories its drives map to. The current machine is
// the one TAMBERLY_MACHINE names (or ~/.local/share/tamberly/machine); it is opened
// on first use, and only InitMachine makes one: a root without machine.ini is refused.
// Opening it checks the profile (a wrong setting is refused, naming its line) and sets
// rtl's code pages and time-zone bias from it.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtl/exceptions.h"
#include "win/ini_text.h"
#include "win/types.h"

namespace win {

RTL_DECLARE_EXCEPTION(EMachineError, rtl::Exception);

struct Drive {
  char letter;           // upper case
  std::string hostRoot;  // absolute host directory, without trailing "/" (except "/")
  int64_t capacity;      // bytes; -1 when the drive takes what the host has
  std::string mediaRoot;  // a removable drive's media, numbered folders; else empty
};

// The standard folders, as Windows paths.
struct Folders {
  std::string windows, system, temp, programFiles, commonFiles;
  std::string startMenu, programs, startup, desktop, fonts;
};

struct Profile {
  std::string name;  // the built-in profile it started from
  DWORD platformId = 0, majorVersion = 0, minorVersion = 0, buildNumber = 0;
  std::string csdVersion;
  LANGID languageId = 0;
  unsigned ansiCodePage = 0, oemCodePage = 0;
  int timeZoneBias = 0;  // minutes, UTC = local + bias
  std::string userName;
  int screenWidth = 0, screenHeight = 0;
  Folders folders;
  std::vector<Drive> drives;
};

class Machine {
public:
  Machine(std::string root, sqlite3* db, IniText ini, Profile profile);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const std::string& Root() const { return root_; }
  const Profile& GetProfile() const { return profile_; }
  const Drive* FindDrive(char letter) const;  // nullptr when unmapped
  // Maps a drive to another host directory (a removable drive's medium changes).
  void SetDriveRoot(char letter, const std::string& hostRoot);
  sqlite3* Db() const { return db_; }
  // A switch of the profile's [Faults] section that makes a service fail for tests.
  bool Failing(const std::string& service) const;
  // Any other setting of machine.ini (proxy, removable media, help viewer, ...).
  std::string Setting(const std::string& section, const std::string& key,
                      const std::string& fallback = "") const;

private:
  std::string root_;
  sqlite3* db_;
  IniText ini_;
  bool faultsListed_;  // the [Faults] section holds a switch: without one nothing fails
  Profile profile_;
};

Machine& CurrentMachine();
// The database of the current machine when it is open, else nullptr.
sqlite3* OpenMachineDbIfAny();
// Closes the current machine; the next use opens the one the environment names.
void CloseMachine();

std::string MachineRootFromEnvironment();
// The whole of a host file; false when it cannot be read.
bool ReadHostFile(const std::string& path, std::string& text);
// The text of machine.ini for a built-in profile ("win98", the default, or "nt4");
// EMachineError for another name.
std::string BuiltInProfileText(const std::string& profileName);
// Creates a machine at root: machine.ini of the profile (kept when present), the
// database and the standard folders. Opens it as the current machine.
void InitMachine(const std::string& root, const std::string& profileName);

}  // namespace win
