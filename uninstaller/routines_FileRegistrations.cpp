/*
 * Reads the registry once, in the constructor, and later uses it only to delete a matched value.
 * Each deleted value also leaves its map, so a second Forget of the same file finds nothing.
 */
#include "uninstaller/routines_FileRegistrations.h"

#include "support/routines_ExpandPaths.h"
#include "support/routines_Strings.h"
#include "uninstaller/routines_Registry.h"
#include "vcl/sysutils_files.h"

namespace uninstaller {

namespace {

constexpr const char* kFontsKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
constexpr const char* kHelpKey = "\\SOFTWARE\\Microsoft\\Windows\\Help";

// Hands the name and data of each text value of the key to each.
template <class F> void EachTextValue(const char* key, F each) {
  auto registry = support::NewRegistry();
  // A key that cannot be opened gives no values, and that map stays empty.
  if (!registry->OpenKeyReadOnly(key)) return;
  for (const TKeyValue& value : KeyValues(registry.get()))
    if (value.IsText) each(value.Name, value.Text);
}

}  // namespace

FileRegistrations::FileRegistrations() {
  EachTextValue(kFontsKey, [this](const AnsiString& name, const AnsiString& data) {
    fonts_.emplace(rtl::AnsiUpperCase(data), name);
  });
  // Only a font value is looked for in the fonts folder.
  if (!fonts_.empty()) fontsDir_ = rtl::AnsiUpperCase(support::RemoveTrailingBackslash(support::GetFontsDir()));
  EachTextValue(kHelpKey, [this](const AnsiString& name, const AnsiString& data) {
    helpFolders_.emplace(rtl::AnsiUpperCase(name), data);
  });
}

void FileRegistrations::ForgetFonts(const AnsiString& data) {
  const auto [first, last] = fonts_.equal_range(rtl::AnsiUpperCase(data));
  // Several Fonts values may name one file, hence the multimap; each of them is deleted.
  for (auto font = first; font != last; ++font) DeleteRegistryValue(support::hkLocalMachine, kFontsKey, font->second);
  fonts_.erase(first, last);
}

void FileRegistrations::Forget(const AnsiString& file) {
  // When nothing is registered, the path is not even split.
  if (fonts_.empty() && helpFolders_.empty()) return;
  const AnsiString dir = vcl::ExtractFileDir(file), name = vcl::ExtractFileName(file);
  ForgetFonts(file);
  // For example, with fontsDir_ C:\WINDOWS\FONTS, the file C:\WINDOWS\FONTS\X.TTF is looked up as
  // its full path and again as X.TTF.
  if (rtl::AnsiUpperCase(dir) == fontsDir_) ForgetFonts(name);
  auto help = helpFolders_.find(rtl::AnsiUpperCase(name));
  // The value is deleted only when its data, without a trailing backslash, is the file's own
  // folder in any case. Otherwise it names another copy and stays.
  if (help == helpFolders_.end() || !rtl::AnsiSameText(support::RemoveTrailingBackslash(help->second), dir)) return;
  DeleteRegistryValue(support::hkLocalMachine, kHelpKey, name);
  helpFolders_.erase(help);
}

}  // namespace uninstaller
