/*
 * Implements build mode's checks and reports. CheckInstallObjects walks the owner's components
 * once, checking each install container's relative settings and each shortcut's extension as it
 * goes. It also collects the non-font install files for a final destination check, and the first
 * failure raises IEInstall and ends the walk. DistributionAsked scans the command line for the
 * build or transfer switch, and RefuseDistributionWithoutDriver uses it to end a run that has no
 * TInstall. The reports write to the console only in headless runs; the failure report also shows
 * a message box.
 */
#include "engine/routines_BuildChecks.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TInstallFont.h"
#include "engine/cmp_TInstallShellLink.h"
#include "engine/cmp_TPathSpecifier.h"
#include "rtl/codepage.h"
#include "rtl/settings.h"
#include "support/routines_Strings.h"
#include "vcl/application.h"
#include "vcl/dialogs.h"
#include "vcl/parameters.h"
#include "vcl/sysutils_files.h"
#include "win/script.h"

namespace engine {

namespace {

// A setting read relative to its specifier is appended to the specifier's folder as
// it is, so without its leading backslash it runs on into the folder's last name.
void CheckRelative(const vcl::TComponent* component, const char* property, const AnsiString& value,
                   const TCustomPathSpecifier* type) {
  // There is nothing to check when the setting has no specifier, is empty, or starts with a
  // backslash. DestDir bin with a DestDirType is refused, and \bin passes.
  if (!type || value.empty() || value[0] == '\\') return;
  throw IEInstall::CreateFmt("%s: %s '%s' is relative to its %sType and must begin with a backslash",
                             {component->Name(), AnsiString(property), value, AnsiString(property)});
}

void CheckShortcutName(const TCustomInstallShellLink* link) {
  // The extension is compared upper-cased, so a.lnk and Site.Url pass. A LinkName without an
  // extension gives an empty ext and is refused.
  const AnsiString ext = rtl::AnsiUpperCase(vcl::ExtractFileExt(link->LinkName()));
  if (ext != ".LNK" && ext != ".URL")
    throw IEInstall::CreateFmt("%s: the LinkName '%s' must end in .LNK or .URL", {link->Name(), link->LinkName()});
}

bool TypesMeet(TInstallTypeSet a, TInstallTypeSet b) {
  // A custom install type on either side counts as overlapping. Otherwise the sets must share a
  // type, so files limited to disjoint install types never collide.
  return a.Contains(itCustom) || b.Contains(itCustom) || !(a * b).Empty();
}

// A font takes a numbered name of its own when its file is there already, so only the
// other install files can overwrite one another.
void CheckDestinations(const std::vector<TCustomInstallFile*>& files) {
  std::multimap<AnsiString, TCustomInstallFile*> byDestination;
  for (TCustomInstallFile* file : files) {
    AnsiString destination;
    try {
      // Without a DestName the file keeps the name of its archive entry.
      const AnsiString name = file->DestName().empty() ? vcl::ExtractFileName(file->FileName()) : file->DestName();
      destination = support::AddTrailingBackslash(file->GetFullDestDir()) + name;
    } catch (const rtl::Exception&) {
      continue;  // a destination only the installation can tell
    }
    // The key is upper-cased, so C:\App\A.DLL and c:\app\a.dll collide. Every earlier file at that
    // key is compared before the new one is added.
    const AnsiString key = rtl::AnsiUpperCase(destination);
    auto [first, last] = byDestination.equal_range(key);
    for (auto other = first; other != last; ++other)
      if (TypesMeet(other->second->InstallTypes(), file->InstallTypes()))
        throw IEInstall::CreateFmt("The install files %s and %s are both installed as %s",
                                   {other->second->Name(), file->Name(), destination});
    byDestination.emplace(key, file);
  }
}

}  // namespace

void CheckInstallObjects(vcl::TComponent* owner) {
  std::vector<TCustomInstallFile*> files;
  // A null owner gives zero iterations, so the destination check receives an empty list and
  // passes.
  for (int i = 0; owner && i < owner->ComponentCount(); ++i) {
    vcl::TComponent* component = owner->Components(i);
    if (!component->Is<TInstallContainer>()) continue;
    auto* object = component->As<TInstallContainer>();
    CheckRelative(object, "DestDir", object->DestDir(), object->DestDirType());
    if (object->Is<TFileRelated>()) {
      auto* related = object->As<TFileRelated>();
      CheckRelative(related, "ArchiveFile", related->ArchiveFile(), related->ArchiveFileType());
    }
    if (object->Is<TCustomInstallShellLink>()) {
      auto* link = object->As<TCustomInstallShellLink>();
      CheckRelative(link, "ObjectLocation", link->ObjectLocation(), link->ObjectLocationType());
      CheckShortcutName(link);
    }
    if (object->Is<TCustomInstallFile>() && !object->Is<TInstallFont>())
      files.push_back(object->As<TCustomInstallFile>());
  }
  CheckDestinations(files);
}

bool DistributionAsked() {
  // The driver's switch grammar: "-" or "*", then the switch letter.
  for (int i = 1; i <= vcl::ParamCount(); ++i) {
    const AnsiString argument = vcl::ParamStr(i);
    if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '*')) continue;
    // Only the second character decides, so -b, *B and -build all count, while /b or a lone - do
    // not.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(argument[1])));
    if (letter == 'B' || letter == 'F') return true;
  }
  return false;
}

bool RefuseDistributionWithoutDriver() {
  // With a driver present the command line is not scanned.
  if (TheInstall || !DistributionAsked()) return false;
  ReportDistributionFailure(
      "The definition has no TInstall component, so there is no distribution to build (-b) or transfer (-f)");
  vcl::ExitCode = 1;
  vcl::Application->Terminate();
  return true;
}

void ReportDistributionFailure(const AnsiString& message) {
  // The message is converted from the ANSI code page to UTF-8 for the console. It is then shown in
  // a message box in every run.
  if (win::Headless()) std::fprintf(stderr, "%s\n", rtl::ToUtf8(message, rtl::GetACP()).c_str());
  vcl::ShowMessage(message);
}

void ReportDistributionWritten(const AnsiString& setupExe) {
  if (win::Headless()) std::printf("%s written\n", rtl::ToUtf8(setupExe, rtl::GetACP()).c_str());
}

}  // namespace engine
