// The standard folders of the running Windows, from the shell-folder and version
// keys of the registry with a default each, never with a trailing backslash; and
// the expansion of the %-letter meta variables of a shortcut's settings.
#pragma once
#include <functional>
#include <vector>

#include "support/exceptions_Tamberly.h"

namespace vcl {
class TComponent;
}

namespace support {

using rtl::AnsiString;

RTL_DECLARE_EXCEPTION(EAICannotExpandContainerDirMV, EAI);
RTL_DECLARE_EXCEPTION(EAICannotExpandInstallDirMV, EAI);

inline constexpr const char* kShellFoldersKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr const char* kWindowsVersionKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

AnsiString GetStartMenuDir();     // default: Windows directory \Startmen
AnsiString GetProgramsDir();      // default: Start Menu folder \Programs
AnsiString GetDesktopDir();       // default: Windows directory \Desktop
AnsiString GetStartupDir();       // default: Windows directory \Startup
AnsiString GetFontsDir();         // default: the system directory
AnsiString GetProgramFilesDir();  // default: drive of the current directory \Program Files
AnsiString GetCommonFilesDir();   // default: ... \Program Files\Common Files

// A value of the Shell Folders key as the folders above read it: its text, or "" when
// it is missing or does not read as text.
using ShellFolderValue = std::function<AnsiString(const char* name)>;
// The Start Menu, Programs, Desktop, Startup and Fonts folders, in that order, as the
// functions above give them, with the key's values read by value: for a caller that
// has read the key's values already.
std::vector<AnsiString> GetShellFolderDirs(const ShellFolderValue& value);

// The destination directories meta variables refer to, which the install engine
// knows: it sets its implementation at start-up.
class InstallDirectories {
public:
  // GetFullDestDir of the shortcut component itself.
  virtual AnsiString LinkDir(vcl::TComponent* link) = 0;
  // GetFullDestDir of the shortcut's Container; false when it has none.
  virtual bool ContainerDir(vcl::TComponent* link, AnsiString& dir) = 0;
  // GetFullDestDir of the install driver; false when there is none.
  virtual bool InstallDir(AnsiString& dir) = 0;

protected:
  ~InstallDirectories() = default;
};

// nullptr clears it; without one, %a and %c behave as without a link and %i as
// without an install driver.
void SetInstallDirectories(InstallDirectories* directories);

// Text with %a %b %c %d %f %i %m %p %s %w (either case) replaced by their
// directories, each without a trailing backslash, and %% by %. A % before any other
// character is dropped with it, a % at the end is dropped. link is the shortcut
// whose %a and %c are meant, or nullptr.
AnsiString ExpandMetaVariables(const AnsiString& text, vcl::TComponent* link);

}  // namespace support
