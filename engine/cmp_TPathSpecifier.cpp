/*
 * Implements path specifier components, which turn a requesting component into a root directory or
 * file on demand, and the global registries that track them. Construct and Destroy keep
 * AllPathSpecifiers, and for the standard set StandardPathSpecifiers, in step with the live
 * objects, so StandardSpecifier<T> can find one by class. StartPathSpecifiers must run before
 * EnsureSpecifier or EnsureStandardSpecifiers, because it creates the lists and registers the
 * fourteen standard classes. StopPathSpecifiers frees the lists, after which construction and
 * destruction skip registration. Specifiers that need the install driver or a container call
 * Validate at the start of GetPath, so unsuitable input surfaces as IEPathSpecifier before any
 * cast.
 */
#include "engine/cmp_TPathSpecifier.h"

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallGroup.h"
#include "rtl/strings.h"
#include "support/routines_API.h"
#include "support/routines_ExpandPaths.h"
#include "support/routines_Registry.h"
#include "support/routines_Strings.h"
#include "vcl/owned.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TCustomPathSpecifier);
// TPathSpecifier publishes Description and the inherited OnGetPath as named properties; the other
// classes register without properties.
VCL_CLASS_IMPLEMENT(TPathSpecifier, vcl::Property<&TPathSpecifier::Description>("Description"),
                    vcl::Property<&TCustomPathSpecifier::OnGetPath>("OnGetPath"));
VCL_CLASS_IMPLEMENT(TStandardPathSpecifier);
VCL_CLASS_IMPLEMENT(TPathSpecifierList);
VCL_CLASS_IMPLEMENT(TStandardPathSpecList);
VCL_CLASS_IMPLEMENT(TPathSpecifierClassList);

// These stay null until StartPathSpecifiers and again after StopPathSpecifiers. Construct and
// Destroy check for null, so specifiers made outside that window go unregistered. EnsureSpecifier
// and EnsureStandardSpecifiers dereference them unchecked, so they require the lists to exist.
TPathSpecifierList* AllPathSpecifiers = nullptr;
TStandardPathSpecList* StandardPathSpecifiers = nullptr;
TPathSpecifierClassList* StandardSpecifierClasses = nullptr;

// --- TCustomPathSpecifier

void TCustomPathSpecifier::Construct(vcl::TComponent* owner) {
  TComponent::Construct(owner);
  // Joins the list only after the base construct, so FindByClass and EnsureSpecifier's unique scan
  // can see it.
  if (AllPathSpecifiers) AllPathSpecifiers->Add(this);
}

void TCustomPathSpecifier::Destroy() {
  // Leaves the list before the base teardown, so the list never points at a component being
  // destroyed.
  if (AllPathSpecifiers) AllPathSpecifiers->Remove(this);
  TComponent::Destroy();
}

// Accepts any component by default; subclasses that need an install object or the global install
// override it to throw IEPathSpecifier.
void TCustomPathSpecifier::Validate(vcl::TComponent*) {}
AnsiString TCustomPathSpecifier::GetDescription() { return "Unspecified"; }
// The per-component variants fall back to the fixed texts, and short names fall back to
// descriptions. A subclass that overrides only GetDescription therefore changes all four.
AnsiString TCustomPathSpecifier::GetDescriptionFor(vcl::TComponent*) { return GetDescription(); }
AnsiString TCustomPathSpecifier::GetShortName() { return GetDescription(); }
AnsiString TCustomPathSpecifier::GetShortNameFor(vcl::TComponent* component) { return GetDescriptionFor(component); }

// With no OnGetPath handler the result is the empty string; the handler fills path by reference.
AnsiString TCustomPathSpecifier::GetPath(vcl::TComponent* component) {
  AnsiString path;
  if (OnGetPath) OnGetPath(component, path);
  return path;
}

// --- TPathSpecifier

void TPathSpecifier::Construct(vcl::TComponent* owner) {
  TCustomPathSpecifier::Construct(owner);
  Description = "My cool new path specifier";
}

AnsiString TPathSpecifier::GetDescription() { return Description; }

// Example: templ "%P\bin 50%%" with path "C:\App" gives "C:\App\bin 50%". The first % arms
// pending, and P inserts the path. The final pair emits one %.
AnsiString TPathSpecifier::ExpandTemplate(const AnsiString& templ, const AnsiString& path) {
  AnsiString result;
  bool pending = false;
  for (char c : templ) {
    if (c == '%') {
      // A second % in a row emits a single % and the toggle disarms pending, so "%%%P" yields "%"
      // followed by the path.
      if (pending) result += '%';
      pending = !pending;
    } else if (pending) {
      if (c == 'P' || c == 'p')
        result += path;
      else
        result += c;
      pending = false;
    } else {
      result += c;
    }
  }
  return result;
}

// --- TStandardPathSpecifier

void TStandardPathSpecifier::Construct(vcl::TComponent* owner) {
  TCustomPathSpecifier::Construct(owner);
  // The base construct has already joined AllPathSpecifiers, so a standard specifier sits in both
  // lists.
  if (StandardPathSpecifiers) StandardPathSpecifiers->Add(this);
}

void TStandardPathSpecifier::Destroy() {
  // Leaves the standard list first, then the base Destroy removes it from AllPathSpecifiers.
  if (StandardPathSpecifiers) StandardPathSpecifiers->Remove(this);
  TCustomPathSpecifier::Destroy();
}

// --- the standard set

namespace {

// Returns a reference, so the empty fallback must be a function static; a local would dangle after
// return.
const AnsiString& NameOf(vcl::TComponent* component) {
  static const AnsiString none;
  return component ? component->Name() : none;
}

// Used by specifiers that read the global TheInstall when none exists; the message names the
// requesting component, or is blank for null.
[[noreturn]] void RaiseNoDriver(vcl::TComponent* component) {
  throw IEPathSpecifier::CreateFmt("There is no TInstall component so the path specifier could not be expanded for %s",
                                   {NameOf(component)});
}

// The component as an install object; refused for anything else.
TInstallObject* InstallObjectFor(vcl::TComponent* component, const AnsiString& specifierName) {
  // Null and any component that is not a TInstallObject are refused here, so the static_cast below
  // only ever sees install objects.
  if (!component || !component->Is<TInstallObject>())
    throw IEPathSpecifier::CreateFmt("%s must be a %s to use the %s path specifier",
                                     {NameOf(component), "TInstallObject", specifierName});
  return static_cast<TInstallObject*>(component);
}

}  // namespace

// Expands to the registration, a constructor that sets SpecifierName, and the fixed description
// and short-name getters for one standard class. EnsureSpecifier later uses SpecifierName as the
// component name.
#define ENGINE_SPECIFIER_TEXTS(Class, Name, Description, ShortName)           \
  VCL_CLASS_IMPLEMENT(Class);                                                 \
  void Class::Construct(vcl::TComponent* owner) {                             \
    TStandardPathSpecifier::Construct(owner);                                 \
    SpecifierName = Name;                                                     \
  }                                                                           \
  AnsiString Class::GetDescription() { return Description; }                  \
  AnsiString Class::GetShortName() { return ShortName; }

ENGINE_SPECIFIER_TEXTS(TpsBDEDLL, "psBDEDLL", "Borland Database Engine DLL Path", "BDE DLL")
ENGINE_SPECIFIER_TEXTS(TpsCommonFiles, "psCommonFiles",
                       "Path of the common files directory under the program files directory", "Common files")
ENGINE_SPECIFIER_TEXTS(TpsContainerArchiveFile, "psContainerArchiveFile", "Path to the archive file of the container",
                       "Container archive file")
ENGINE_SPECIFIER_TEXTS(TpsContainerDestDir, "psContainerDestDir", "Path of the group (container)",
                       "Path of the group (container)")
ENGINE_SPECIFIER_TEXTS(TpsDesktopMenu, "psDesktopMenu", "Path of the Desktop", "Desktop")
ENGINE_SPECIFIER_TEXTS(TpsInstallSource, "psInstallSource", "Path from which the user ran the install",
                       "Install source")
ENGINE_SPECIFIER_TEXTS(TpsMainInstall, "psMainInstall", "Main installation directory", "Main install dir")
ENGINE_SPECIFIER_TEXTS(TpsProgramFiles, "psProgramFiles", "Path of the program files directory", "Program files")
ENGINE_SPECIFIER_TEXTS(TpsProgramMenu, "psProgramMenu", "Path of the Programs folder under the Start Menu",
                       "Program menu")
ENGINE_SPECIFIER_TEXTS(TpsStartMenu, "psStartMenu", "Path of Start Menu", "Start menu")
ENGINE_SPECIFIER_TEXTS(TpsStartupMenu, "psStartupMenu",
                       "Path of the Startup folder in the Programs folder under the Start Menu", "Startup menu")
ENGINE_SPECIFIER_TEXTS(TpsSystem, "psSystem", "Path of system directory", "System dir")
ENGINE_SPECIFIER_TEXTS(TpsMainArchiveFile, "psMainArchiveFile",
                       "Archive containing most or all non-internet installation files", "Main archive")
ENGINE_SPECIFIER_TEXTS(TpsWindow, "psWindow", "Path of the Windows directory", "Windows dir")

#undef ENGINE_SPECIFIER_TEXTS

AnsiString TpsBDEDLL::GetPath(vcl::TComponent*) {
  // Registry value first, else the default folder under the program files directory. Only the text
  // before the first ';' is kept: "C:\A;C:\B" gives "C:\A". A value without ';' passes whole,
  // because find returns npos and substr then takes everything.
  AnsiString path =
      support::RegReadString(support::hkLocalMachine, "\\Software\\Borland\\Database Engine", "DLLPath", "");
  if (path.empty()) path = support::AddTrailingBackslash(support::GetProgramFilesDir()) + "Borland\\Common Files\\BDE";
  return path.substr(0, path.find(';'));
}

AnsiString TpsCommonFiles::GetPath(vcl::TComponent*) { return support::GetCommonFilesDir(); }

void TpsContainerArchiveFile::Validate(vcl::TComponent* component) {
  TInstallObject* object = InstallObjectFor(component, SpecifierName);
  // Both checks are needed because GetPath reads the archive file from the container, which must
  // be a TFileRelated.
  if (!object->Container())
    throw IEPathSpecifier::CreateFmt("Cannot use ddContainerArchiveFile for %s unless you assign a Container",
                                     {object->Name()});
  if (!object->Container()->Is<TFileRelated>())
    throw IEPathSpecifier::CreateFmt(
        "Cannot use the ddContainerArchiveFile path specifier for %s because the Container is not a TFileRelated "
        "descendant",
        {object->Name()});
}

AnsiString TpsContainerArchiveFile::GetPath(vcl::TComponent* component) {
  // Validate must come first: it proves the component is a TInstallObject whose Container is a
  // TFileRelated, which both casts rely on.
  Validate(component);
  return static_cast<TFileRelated*>(static_cast<TInstallObject*>(component)->Container())->GetFullArchiveFile();
}

void TpsContainerDestDir::Validate(vcl::TComponent* component) {
  TInstallObject* object = InstallObjectFor(component, SpecifierName);
  if (!object->Container())
    throw IEPathSpecifier::CreateFmt("Cannot use ddContainerDestDir for %s unless you assign a Container",
                                     {object->Name()});
}

AnsiString TpsContainerDestDir::GetPath(vcl::TComponent* component) {
  // Validate guarantees a TInstallObject with a non-null Container before the cast and the
  // dereference.
  Validate(component);
  return static_cast<TInstallObject*>(component)->Container()->GetFullDestDir();
}

namespace {

// The container whose path the component takes, or null where it has none.
TInstallContainer* ValidContainer(TpsContainerDestDir& specifier, vcl::TComponent* component) {
  // Catches only IEPathSpecifier, so the description getters degrade to generic text for
  // unsuitable components; other exceptions still propagate.
  try {
    specifier.Validate(component);
  } catch (const IEPathSpecifier&) {
    return nullptr;
  }
  return static_cast<TInstallObject*>(component)->Container();
}

}  // namespace

// Checks run from the install itself, through groups and other file containers, to the container's
// component name. Example: a file container whose Description is "Docs" gives "Path of the <Docs>
// directory".
AnsiString TpsContainerDestDir::GetDescriptionFor(vcl::TComponent* component) {
  TInstallContainer* container = ValidContainer(*this, component);
  if (!container) return GetDescription();
  if (container->Is<TCustomInstall>()) return "Main installation directory";
  if (container->Is<TCustomInstallGroup>())
    return rtl::Format("Path of the <%s> group", {static_cast<TFileContainer*>(container)->Description});
  if (container->Is<TFileContainer>())
    return rtl::Format("Path of the <%s> directory", {static_cast<TFileContainer*>(container)->Description});
  return rtl::Format("Path of the <%s> group", {container->Name()});
}

// Same checks without the group case; the file container with Description "Docs" gives "<Docs>".
// When validation fails, the full description is returned.
AnsiString TpsContainerDestDir::GetShortNameFor(vcl::TComponent* component) {
  TInstallContainer* container = ValidContainer(*this, component);
  if (!container) return GetDescription();
  if (container->Is<TCustomInstall>()) return "Main installation directory";
  if (container->Is<TFileContainer>())
    return rtl::Format("<%s>", {static_cast<TFileContainer*>(container)->Description});
  return rtl::Format("<%s>", {container->Name()});
}

AnsiString TpsDesktopMenu::GetPath(vcl::TComponent*) { return support::GetDesktopDir(); }

void TpsInstallSource::Validate(vcl::TComponent* component) {
  // Only the global TheInstall is needed; the requesting component itself is not examined.
  if (!TheInstall) RaiseNoDriver(component);
}

AnsiString TpsInstallSource::GetPath(vcl::TComponent* component) {
  Validate(component);
  return TheInstall->SourceDir;
}

void TpsMainInstall::Validate(vcl::TComponent* component) {
  if (!TheInstall) RaiseNoDriver(component);
  // The install component is refused, since the directory this specifier returns is that
  // component's own.
  if (component == TheInstall)
    throw IEPathSpecifier::Create("Cannot use the ddMainInstallDir path specifier for a TInstall component");
}

AnsiString TpsMainInstall::GetPath(vcl::TComponent* component) {
  Validate(component);
  return TheInstall->GetFullDestDir();
}

AnsiString TpsProgramFiles::GetPath(vcl::TComponent*) { return support::GetProgramFilesDir(); }
AnsiString TpsProgramMenu::GetPath(vcl::TComponent*) { return support::GetProgramsDir(); }
AnsiString TpsStartMenu::GetPath(vcl::TComponent*) { return support::GetStartMenuDir(); }
AnsiString TpsStartupMenu::GetPath(vcl::TComponent*) { return support::GetStartupDir(); }
AnsiString TpsSystem::GetPath(vcl::TComponent*) { return support::GetSystemDir(); }
AnsiString TpsWindow::GetPath(vcl::TComponent*) { return support::GetWindowsDir(); }

void TpsMainArchiveFile::Validate(vcl::TComponent* component) {
  if (!TheInstall) RaiseNoDriver(component);
}

AnsiString TpsMainArchiveFile::GetPath(vcl::TComponent* component) {
  Validate(component);
  // The self-extractor switch wins. Value "Setup.exe" with SourceDir "D:\Inst" gives
  // "D:\Inst\Setup.exe". A blank or whitespace-only value throws IEInstall rather than
  // IEPathSpecifier.
  if (TheInstall->Switches.Contains(swSelfExtractor)) {
    const AnsiString& setupFile = TheInstall->SwitchValues[swSelfExtractor];
    if (rtl::Trim(setupFile).empty())
      throw IEInstall::Create(
          "You forgot to pass in the name of the self-extracting executable. Usage example: \"-eSetup.exe\"");
    return support::AddTrailingBackslash(TheInstall->SourceDir) + setupFile;
  }
  // A non-blank DiskDir takes priority over the install source: DiskDir "E:\Disk2" gives
  // "E:\Disk2\files.1".
  if (!rtl::Trim(DiskDir).empty()) return support::AddTrailingBackslash(DiskDir) + "files.1";
  return support::AddTrailingBackslash(TheInstall->SourceDir) + "files.1";
}

// --- lists

int TPathSpecifierList::Add(void* item) {
  // Nil is refused with an exception rather than stored; otherwise the index from TList::Add is
  // returned.
  if (!item) throw IEPathSpecifierList::Create("Tried to add a nil object to the path specifier list");
  return TList::Add(item);
}

// Scans in insertion order, and InheritsFrom also matches subclasses, so the first compatible
// specifier wins. Instead of returning null, it throws.
TCustomPathSpecifier* TPathSpecifierList::FindByClass(vcl::TClass specifierClass) const {
  for (int i = 0; i < Count(); ++i)
    if (Get(i)->InheritsFrom(specifierClass)) return Get(i);
  throw IEPathSpecifier::Create("Could not find the path specifier");
}

int TPathSpecifierClassList::Add(void* item) {
  if (!item) throw IEPathSpecifierClassList::Create("Tried to add a nil object to the path specifier list");
  return TList::Add(item);
}

// The unique scan covers every live specifier of any owner, not just this owner, so an existing
// one elsewhere suppresses creation.
void EnsureSpecifier(vcl::TComponent* owner, vcl::TClass specifierClass, bool unique) {
  if (unique) {
    for (int i = 0; i < AllPathSpecifiers->Count(); ++i)
      if (AllPathSpecifiers->Get(i)->InheritsFrom(specifierClass)) return;
  }
  // Creating through the class reference runs the concrete Construct, so SpecifierName is set
  // before SetName reads it.
  vcl::Owned<TCustomPathSpecifier> specifier(vcl::CreateInstance<TCustomPathSpecifier>(specifierClass, owner));
  // A component of the owner may already have that name: no unnamed duplicate stays behind.
  specifier->SetName(specifier->SpecifierName);
  specifier.release();  // its owner keeps it
}

void EnsureStandardSpecifiers(vcl::TComponent* owner, bool unique) {
  // A nil owner creates nothing.
  if (!owner) return;
  for (int i = 0; i < StandardSpecifierClasses->Count(); ++i)
    EnsureSpecifier(owner, StandardSpecifierClasses->Get(i), unique);
}

void StartPathSpecifiers() {
  // All three lists must exist before any specifier is built or ensured.
  AllPathSpecifiers = TPathSpecifierList::Create();
  StandardPathSpecifiers = TStandardPathSpecList::Create();
  StandardSpecifierClasses = TPathSpecifierClassList::Create();
  // This order is the order in which EnsureStandardSpecifiers creates the standard set. The
  // const_cast is needed because the list stores untyped pointers.
  for (vcl::TClass cls : {TpsBDEDLL::StaticClass(), TpsCommonFiles::StaticClass(),
                          TpsContainerArchiveFile::StaticClass(), TpsContainerDestDir::StaticClass(),
                          TpsDesktopMenu::StaticClass(), TpsInstallSource::StaticClass(),
                          TpsMainInstall::StaticClass(), TpsProgramFiles::StaticClass(),
                          TpsProgramMenu::StaticClass(), TpsStartMenu::StaticClass(),
                          TpsStartupMenu::StaticClass(), TpsSystem::StaticClass(),
                          TpsMainArchiveFile::StaticClass(), TpsWindow::StaticClass()})
    StandardSpecifierClasses->Add(const_cast<vcl::TClassInfo*>(cls));
}

void StopPathSpecifiers() {
  // FreeAndNil nulls each pointer, so later Construct and Destroy calls skip registration. The
  // lists hold references only, so live specifiers remain.
  vcl::FreeAndNil(AllPathSpecifiers);
  vcl::FreeAndNil(StandardPathSpecifiers);
  vcl::FreeAndNil(StandardSpecifierClasses);
}

}  // namespace engine
