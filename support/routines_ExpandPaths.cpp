/*
 * Finds the standard folders from registry values, with a fallback each, and expands %-letter meta
 * variables in text. Each Get...Dir reads its value through FolderValue, which inside a run of
 * KeptRegistryReads keeps the text per thread and reads again only when the value's stamp moves.
 * The private folder helpers take the value reader as a parameter, so GetShellFolderDirs can feed
 * them values a caller already holds. ExpandMetaVariables maps each letter to one of these folders
 * or, for %a, %c and %i, to the InstallDirectories the engine has set.
 */
#include "support/routines_ExpandPaths.h"

#include <cstring>
#include <vector>

#include "support/routines_API.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "support/translation_hook.h"
#include "vcl/sysutils_files.h"

namespace support {

namespace {

// Set by SetInstallDirectories and null until then; ExpandOne reads it for %a, %c and %i.
InstallDirectories* installDirectories = nullptr;

// A folder value as read in a run of KeptRegistryReads: a run asks for a folder for
// every file it writes.
struct KeptValue {
  int root;
  // Only the pointers are kept, so they must live as long as the thread; the callers here pass
  // constants.
  const char *key, *value;
  KeptReadStamp stamp;
  AnsiString text;
};

AnsiString FolderValue(int root, const char* key, const char* value) {
  thread_local std::vector<KeptValue> kept;
  const KeptReadStamp stamp = KeptReadStampOf(value);
  // Outside a run the stamp's run is 0, and every call reads the registry.
  if (stamp.run == 0) return RegReadString(root, key, value, "");
  for (KeptValue& k : kept)
    if (k.root == root && std::strcmp(k.key, key) == 0 && std::strcmp(k.value, value) == 0) {
      // A new run, or a change this process made to a value of that name, moves the stamp, so the
      // text is read again.
      if (k.stamp != stamp) {
        k.text = RegReadString(root, key, value, "");
        k.stamp = stamp;
      }
      return k.text;
    }
  kept.push_back({root, key, value, stamp, RegReadString(root, key, value, "")});
  return kept.back().text;
}

// The registry value's text, or the default (computed only when needed) when it is
// missing or empty; without a trailing backslash either way. An empty value counts as
// missing: taken as it is, it would put the folder at the root of no drive, and the
// files and shortcuts bound for it into the current directory.
template <class Default>
AnsiString FolderOf(AnsiString dir, Default defaultDir) {
  // The default runs only for an empty text, which is also what a missing value reads as.
  if (dir.empty()) dir = defaultDir();
  return RemoveTrailingBackslash(dir);
}

AnsiString InWindowsDir(const char* name) { return AddTrailingBackslash(GetWindowsDir()) + name; }

AnsiString OnCurrentDrive(const char* path) {
  // The current directory D:\Work gives D:\Program Files.
  return AddTrailingBackslash(vcl::ExtractFileDrive(vcl::GetCurrentDir())) + path;
}

AnsiString StartMenuDir(const ShellFolderValue& value) {
  return FolderOf(value("Start Menu"), [] { return InWindowsDir("Startmen"); });
}

AnsiString ProgramsDir(const ShellFolderValue& value) {
  // The fallback follows the Start Menu's own value or fallback, so with neither value set it
  // becomes the Windows directory's Startmen\Programs.
  return FolderOf(value("Programs"), [&value] { return AddTrailingBackslash(StartMenuDir(value)) + "Programs"; });
}

AnsiString DesktopDir(const ShellFolderValue& value) {
  return FolderOf(value("Desktop"), [] { return InWindowsDir("Desktop"); });
}

AnsiString StartupDir(const ShellFolderValue& value) {
  return FolderOf(value("Startup"), [] { return InWindowsDir("Startup"); });
}

AnsiString FontsDir(const ShellFolderValue& value) {
  return FolderOf(value("Fonts"), [] { return GetSystemDir(); });
}

AnsiString ShellFolderInRegistry(const char* value) { return FolderValue(hkCurrentUser, kShellFoldersKey, value); }

}  // namespace

AnsiString GetStartMenuDir() { return StartMenuDir(ShellFolderInRegistry); }
AnsiString GetProgramsDir() { return ProgramsDir(ShellFolderInRegistry); }
AnsiString GetDesktopDir() { return DesktopDir(ShellFolderInRegistry); }
AnsiString GetStartupDir() { return StartupDir(ShellFolderInRegistry); }
AnsiString GetFontsDir() { return FontsDir(ShellFolderInRegistry); }

std::vector<AnsiString> GetShellFolderDirs(const ShellFolderValue& value) {
  return {StartMenuDir(value), ProgramsDir(value), DesktopDir(value), StartupDir(value), FontsDir(value)};
}

AnsiString GetProgramFilesDir() {
  return FolderOf(FolderValue(hkLocalMachine, kWindowsVersionKey, "ProgramFilesDir"),
                  [] { return OnCurrentDrive("Program Files"); });
}

AnsiString GetCommonFilesDir() {
  return FolderOf(FolderValue(hkLocalMachine, kWindowsVersionKey, "CommonFilesDir"),
                  [] { return OnCurrentDrive("Program Files\\Common Files"); });
}

void SetInstallDirectories(InstallDirectories* directories) { installDirectories = directories; }

namespace {

AnsiString ExpandOne(char letter, vcl::TComponent* link) {
  AnsiString dir;
  switch (letter) {
    case 'a':
      if (!link || !installDirectories)
        throw EAICannotExpandContainerDirMV(
            TranslateMessage("Cannot expand the %a meta variable because the component is Nil"));
      return installDirectories->LinkDir(link);
    case 'b': return GetProgramsDir();
    case 'c':
      if (!link || !installDirectories)
        throw EAICannotExpandContainerDirMV(
            TranslateMessage("Cannot expand the %c meta variable because the component is Nil"));
      if (!installDirectories->ContainerDir(link, dir))
        throw EAICannotExpandContainerDirMV(
            TranslateMessage("Cannot expand the %c meta variable because the Container property is Nil"));
      return dir;
    case 'd': return GetDesktopDir();
    case 'f': return GetCommonFilesDir();
    case 'i':
      if (!installDirectories || !installDirectories->InstallDir(dir))
        throw EAICannotExpandInstallDirMV(
            TranslateMessage("Cannot expand the %i meta variable because there is no TInstall component"));
      return dir;
    case 'm': return GetStartMenuDir();
    case 'p': return GetProgramFilesDir();
    case 's': return GetSystemDir();
    case 'w': return GetWindowsDir();
    // An unknown letter expands to nothing, so it is dropped with its %.
    default: return "";
  }
}

}  // namespace

AnsiString ExpandMetaVariables(const AnsiString& text, vcl::TComponent* link) {
  AnsiString result;
  // Set by a %; a % at the very end leaves it set after the loop and is simply dropped.
  bool pending = false;
  for (char c : text) {
    if (!pending) {
      if (c == '%')
        pending = true;
      else
        result += c;
      continue;
    }
    pending = false;
    if (c == '%') {
      result += '%';
      continue;
    }
    // %W and %w are the same variable.
    char letter = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    result += RemoveTrailingBackslash(ExpandOne(letter, link));
  }
  return result;
}

}  // namespace support
