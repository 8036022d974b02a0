/*
 * Implements shortcuts: the psObjectLink specifier, which points a shortcut at the destination of
 * another install object, shortcut folders (one main group holding the product's folder under the
 * Programs menu), and the shortcut components themselves. Install picks by extension and Method
 * among an internet shortcut file, a shell link saved through COM and a Program Manager item.
 * made_ records whether one was made, so WriteUninstallInfo lists only files that exist. Outside
 * loading the setters keep LinkName, ObjectLink, ObjectLocation and ObjectLocationType consistent
 * with each other. A shortcut frees itself when its container or its linked object is destroyed.
 */
#include "engine/cmp_TInstallShellLink.h"

#include "engine/cmp_TFileContainer.h"
#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TProgramManager.h"
#include "engine/cmp_TUninstallEXE.h"
#include "engine/routines_UninstallRecord.h"
#include "rtl/strings.h"
#include "support/routines_API.h"
#include "support/routines_ExpandPaths.h"
#include "support/routines_Strings.h"
#include "translator/routines_Translator.h"
#include "vcl/com_obj.h"
#include "vcl/data_module.h"
#include "vcl/forms.h"
#include "vcl/ini_files.h"
#include "vcl/owned.h"
#include "vcl/sysutils_files.h"
#include "win/last_error.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TpsObjectLink);
VCL_CLASS_IMPLEMENT(TCustomShellLinkGroup);
// No DestDirType here: the main group's type is set in Construct and its setter ignores any value.
VCL_CLASS_IMPLEMENT(TMainLinkGroup,
                    vcl::Property<&TInstallObject::Container, &TInstallObject::SetContainer>("Container"),
                    vcl::Property<&TInstallContainer::DestDir, &TInstallContainer::SetDestDir>("DestDir"),
                    vcl::Property<&TInstallContainer::Include>("Include").Default(true),
                    vcl::Property<&TInstallContainer::OnAfterProcess>("OnAfterProcess"),
                    vcl::Property<&TInstallContainer::OnBeforeProcess>("OnBeforeProcess"));
VCL_CLASS_IMPLEMENT(TCustomInstallShellLink);

// Shorten the repeated bindings of shortcut members; both are undefined after the two tables.
#define ENGINE_LINK_PROPERTY(Member, Name) vcl::Property<&TCustomInstallShellLink::Member>(Name)
#define ENGINE_LINK_ACCESSORS(Member, Setter, Name) \
  vcl::Property<&TCustomInstallShellLink::Member, &TCustomInstallShellLink::Setter>(Name)

VCL_CLASS_IMPLEMENT(TInstallShellLink,
                    vcl::Property<&TInstallObject::Container, &TInstallObject::SetContainer>("Container"),
                    vcl::Property<&TInstallContainer::DestDir, &TInstallContainer::SetDestDir>("DestDir"),
                    vcl::Property<&TInstallContainer::DestDirType, &TInstallContainer::SetDestDirType>(
                        "DestDirType"),
                    vcl::Property<&TInstallContainer::Include>("Include").Default(true),
                    ENGINE_LINK_PROPERTY(HotKey, "HotKey"), ENGINE_LINK_PROPERTY(IconFilePath, "IconFilePath"),
                    ENGINE_LINK_PROPERTY(IconIndex, "IconIndex"),
                    ENGINE_LINK_ACCESSORS(LinkName, SetLinkName, "LinkName"),
                    ENGINE_LINK_PROPERTY(Method, "Method").Default(mtAutoDetect),
                    ENGINE_LINK_ACCESSORS(ObjectLink, SetObjectLink, "ObjectLink"),
                    ENGINE_LINK_ACCESSORS(ObjectLocation, SetObjectLocation, "ObjectLocation"),
                    ENGINE_LINK_ACCESSORS(ObjectLocationType, SetObjectLocationType, "ObjectLocationType"),
                    ENGINE_LINK_PROPERTY(Parameters, "Parameters"), ENGINE_LINK_PROPERTY(WorkingDir, "WorkingDir"),
                    vcl::Property<&TInstallContainer::Uninstall>("Uninstall").Default(true),
                    vcl::Property<&TInstallContainer::OnAfterProcess>("OnAfterProcess"),
                    vcl::Property<&TInstallContainer::OnBeforeProcess>("OnBeforeProcess"));

// A main link streams neither Container nor DestDirType; Construct fixes both.
VCL_CLASS_IMPLEMENT(TInstallMainLink,
                    vcl::Property<&TInstallContainer::DestDir, &TInstallContainer::SetDestDir>("DestDir"),
                    vcl::Property<&TInstallContainer::Include>("Include").Default(true),
                    ENGINE_LINK_PROPERTY(HotKey, "HotKey"),
                    ENGINE_LINK_ACCESSORS(LinkName, SetLinkName, "LinkName"),
                    ENGINE_LINK_PROPERTY(Method, "Method").Default(mtAutoDetect),
                    ENGINE_LINK_ACCESSORS(ObjectLink, SetObjectLink, "ObjectLink"),
                    ENGINE_LINK_ACCESSORS(ObjectLocation, SetObjectLocation, "ObjectLocation"),
                    ENGINE_LINK_ACCESSORS(ObjectLocationType, SetObjectLocationType, "ObjectLocationType"),
                    ENGINE_LINK_PROPERTY(Parameters, "Parameters"),
                    vcl::Property<&TInstallContainer::Uninstall>("Uninstall").Default(true),
                    vcl::Property<&TInstallContainer::OnAfterProcess>("OnAfterProcess"),
                    vcl::Property<&TInstallContainer::OnBeforeProcess>("OnBeforeProcess"));

#undef ENGINE_LINK_ACCESSORS
#undef ENGINE_LINK_PROPERTY

// The one main group: set by TMainLinkGroup::Construct, cleared by its Destroy, and read by main
// links and by Install's auto-detect path.
TMainLinkGroup* MainLinkGroup = nullptr;

namespace {

const char* const kBlankLinkName = "The LinkName is blank for %s and therefore could not be installed";

// Example: "Readme.txt" gives ".TXT", which is compared with ".LNK" and ".URL".
AnsiString UpperExt(const AnsiString& fileName) { return rtl::AnsiUpperCase(vcl::ExtractFileExt(fileName)); }

// A directory without its trailing backslash ("C:\" gives "C:").
AnsiString DirectoryOf(const AnsiString& path) {
  // Example: "C:\App\run.exe" gives "C:\App".
  return support::RemoveTrailingBackslash(vcl::ExtractFilePath(path));
}

// Text that ExpandMetaVariables gives back unchanged.
AnsiString EscapePercent(const AnsiString& text) {
  AnsiString out;
  // Example: "50% Off" gives "50%% Off".
  for (char c : text) out += c == '%' ? AnsiString("%%") : AnsiString(1, c);
  return out;
}

// The text of a COM error the shell link reports, by code.
AnsiString ComErrorText(const vcl::EOleSysError& e) {
  // Known codes get a translated text; any other code falls back to the exception's own message.
  switch (static_cast<uint32_t>(e.ErrorCode)) {
    case 0x8000FFFF: return translator::TranslateString("Indicates an unexpected error occurred");
    case 0x80040110: return translator::TranslateString("Indicates this class cannot be created as part of an aggregate");
    case 0x80040154:
      return translator::TranslateString(
          "Indicates that a specified class is not registered in the registration database");
    case 0x8007000E: return translator::TranslateString("Out of memory");
    case 0x80070057: return translator::TranslateString("Indicates one or more arguments are invalid");
    default: return e.Message();
  }
}

// Releases the interface it holds when it goes.
template <class I> class ComRef {
public:
  ComRef() = default;
  ~ComRef() {
    if (p_) p_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  // The callee writes straight into p_ without releasing what was there, so call Out only on an
  // empty ComRef.
  void** Out() { return reinterpret_cast<void**>(&p_); }
  I* operator->() const { return p_; }

private:
  I* p_ = nullptr;
};

}  // namespace

// ---- TpsObjectLink ----

void TpsObjectLink::Construct(vcl::TComponent* owner) {
  TStandardPathSpecifier::Construct(owner);
  SpecifierName = "psObjectLink";
}

// Throws for nil, for a component that is not a shortcut, and for a shortcut with no ObjectLink.
void TpsObjectLink::Validate(vcl::TComponent* component) {
  if (!component || !component->Is<TCustomInstallShellLink>())
    throw IEPathSpecifier::CreateFmt("%s must be a %s to use the %s path specifier",
                                     {component ? component->Name() : AnsiString(), "TCustomInstallShellLink",
                                      "psObjectLink"});
  if (!component->As<TCustomInstallShellLink>()->ObjectLink())
    throw IEPathSpecifier::CreateFmt("Cannot use ddObjectLink for %s unless you assign a value to ObjectLink",
                                     {component->Name()});
}

AnsiString TpsObjectLink::GetDescription() { return "Path of the file or file group in the ObjectLink property"; }

AnsiString TpsObjectLink::GetPath(vcl::TComponent* component) {
  // Validated on every call, so GetPath throws rather than following a missing link.
  Validate(component);
  TInstallContainer* target = component->As<TCustomInstallShellLink>()->ObjectLink();
  // Example: a file whose destination is "C:\App\" and DestName "run.exe" gives "C:\App\run.exe";
  // any other object gives its directory without the trailing backslash.
  if (target->Is<TCustomInstallFile>())
    return support::AddTrailingBackslash(target->GetFullDestDir()) + target->As<TCustomInstallFile>()->DestName();
  return support::RemoveTrailingBackslash(target->GetFullDestDir());
}

// ---- shortcut groups ----

void TCustomShellLinkGroup::Construct(vcl::TComponent* owner) {
  TInstallObject::Construct(owner);
  // Groups are processed when evProcessLinkGroup arrives, not in their container's walk.
  ProcessedByContainer = false;
  Include = true;
}

void TCustomShellLinkGroup::ContainerDestroying(TInstallContainer* dying) {
  if (dying != Container()) {
    TInstallObject::ContainerDestroying(dying);
    return;
  }
  // The group detaches and then frees itself; other dying containers go to the base.
  SetContainer(nullptr);
  Free();
}

void TCustomShellLinkGroup::HandleEvent(TInstallContainer* sender, int code, vcl::TObject* po) {
  TInstallObject::HandleEvent(sender, code, po);
  if (code == evProcessLinkGroup) Process();
}

void TCustomShellLinkGroup::Install() {
  // Other objects hear evLinkGroupInstall before the folder is made and the base Install runs.
  Broadcast(this, evLinkGroupInstall, nullptr);
  vcl::ForceDirectories(GetFullDestDir());
  TInstallObject::Install();
}

void TMainLinkGroup::Construct(vcl::TComponent* owner) {
  TCustomShellLinkGroup::Construct(owner);
  // The global is set only after this check passes, so a second main group fails and the first
  // stays registered.
  if (MainLinkGroup) throw IEShellLinkGroup::Create("You can only have one TMainLinkGroup component in your project");
  StoreDestDirType(StandardSpecifier<TpsProgramMenu>());
  // Default folder: "\" plus the product name, or a placeholder name when there is no driver.
  destDir_ = TheInstall ? "\\" + TheInstall->Information()->ProductName : AnsiString("\\MainFolderName");
  MainLinkGroup = this;
}

void TMainLinkGroup::Destroy() {
  // Only the registered instance clears the global.
  if (MainLinkGroup == this) MainLinkGroup = nullptr;
  TCustomShellLinkGroup::Destroy();
}

// Ignores every value; the Programs-menu type set in Construct stays.
void TMainLinkGroup::SetDestDirType(TCustomPathSpecifier*) {}

// ---- shortcuts ----

void TCustomInstallShellLink::Construct(vcl::TComponent* owner) {
  // Before the base constructor runs, a form or data module owner is given a psObjectLink
  // specifier when standard specifiers are in use.
  if (owner && (owner->Is<vcl::TCustomForm>() || owner->Is<vcl::TDataModule>()) && StandardPathSpecifiers)
    EnsureSpecifier(owner, TpsObjectLink::StaticClass(), true);
  TInstallObject::Construct(owner);
  ProcessedByContainer = false;
  Include = true;
  Method = mtAutoDetect;
  HotKey = 0;
  IconIndex = 0;
  objectLink_ = nullptr;
  objectLocationType_ = nullptr;
  made_ = false;
}

void TCustomInstallShellLink::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TInstallObject::Notification(component, operation);
  // The location type's specifier is going, so the pointer is dropped.
  if (operation == vcl::opRemove && component == objectLocationType_) objectLocationType_ = nullptr;
}

void TCustomInstallShellLink::ContainerDestroying(TInstallContainer* dying) {
  // The linked object going unlinks the shortcut; its container going clears Container through the
  // base setter, skipping overrides such as TInstallMainLink's, which throws on nil; either way
  // the shortcut then frees itself.
  if (dying == objectLink_) {
    SetObjectLink(nullptr);
  } else if (dying == Container()) {
    TInstallObject::SetContainer(nullptr);
  } else {
    TInstallObject::ContainerDestroying(dying);
    return;
  }
  Free();
}

void TCustomInstallShellLink::HandleEvent(TInstallContainer* sender, int code, vcl::TObject* po) {
  TInstallObject::HandleEvent(sender, code, po);
  if (code == evProcessLink) Process();
}

void TCustomInstallShellLink::StoreObjectLocationType(TCustomPathSpecifier* value) {
  objectLocationType_ = value;
  if (value) value->FreeNotification(this);
}

void TCustomInstallShellLink::SetObjectLink(TInstallContainer* value) {
  // While loading only the pointer is stored; the name and location come from the stream.
  if (Loading()) {
    StoreObjectLink(value);
    return;
  }
  if (!value) {
    StoreObjectLink(nullptr);
    // Without a link the location type goes too, since psObjectLink needs one.
    objectLocationType_ = nullptr;
    return;
  }
  // The target becomes the linked object's path, with no relative part.
  StoreObjectLocationType(StandardSpecifier<TpsObjectLink>());
  objectLocation_.clear();
  // Example: an install file named "run.exe" gives "run.lnk"; a directory gives its Description
  // plus ".lnk"; anything else gives its component name.
  if (value->Is<TCustomInstallFile>())
    linkName_ = vcl::ChangeFileExt(value->As<TCustomInstallFile>()->DestName(), ".lnk");
  else if (value->Is<TInstallDirectory>())
    linkName_ = value->As<TInstallDirectory>()->Description + ".lnk";
  else
    linkName_ = value->Name() + ".lnk";
  // A shortcut without a container goes into the linked object itself.
  if (!Container()) SetContainer(value);
  StoreObjectLink(value);
}

void TCustomInstallShellLink::StoreObjectLink(TInstallContainer* value) {
  Unwatch(objectLink_);
  objectLink_ = value;
  Watch(value);
}

void TCustomInstallShellLink::SetObjectLocationType(TCustomPathSpecifier* value) {
  if (!Loading()) {
    // Validate may throw before anything is stored; with psObjectLink no relative location is
    // kept.
    if (value) value->Validate(this);
    if (value && value->Is<TpsObjectLink>()) objectLocation_.clear();
  }
  StoreObjectLocationType(value);
}

void TCustomInstallShellLink::SetObjectLocation(const AnsiString& value) {
  objectLocation_ = value;
  // With psObjectLink the location is always empty.
  if (objectLocationType_ && objectLocationType_->Is<TpsObjectLink>()) objectLocation_.clear();
  if (Loading()) return;
  AnsiString name = rtl::AnsiUpperCase(rtl::Trim(linkName_));
  // A name is derived only while LinkName is blank or just ".lnk" in any case.
  if (!name.empty() && name != ".LNK") return;
  AnsiString upper = rtl::AnsiUpperCase(value);
  for (const char* scheme : {"HTTP://", "FTP://"}) {
    size_t at = upper.find(scheme);
    if (at == AnsiString::npos) continue;
    // What follows the scheme holds "/" and may hold "?" or ":": no file name as it stands.
    linkName_ = support::MakeValidFileName(value.substr(at + std::char_traits<char>::length(scheme))) + ".URL";
    return;
  }
  // Example: "C:\App\run.exe" gives "run", which SetLinkName then completes with an extension.
  SetLinkName(vcl::ChangeFileExt(vcl::ExtractFileName(value), ""));
}

void TCustomInstallShellLink::SetLinkName(const AnsiString& value) {
  // Taken before linkName_ is overwritten, so a new name without an extension can reuse it.
  AnsiString oldExt = UpperExt(linkName_);
  linkName_ = value;
  // Blank names and names read while loading are kept as given.
  if (Loading() || rtl::Trim(value).empty()) return;
  AnsiString ext = UpperExt(value);
  if (ext == ".URL") {
    // An internet shortcut has no linked object, nor a location relative to one.
    StoreObjectLink(nullptr);
    if (objectLocationType_ && objectLocationType_->Is<TpsObjectLink>()) objectLocationType_ = nullptr;
  } else if (ext != ".LNK")
    linkName_ = vcl::ChangeFileExt(value, oldExt.empty() ? AnsiString(".LNK") : oldExt);
}

AnsiString TCustomInstallShellLink::GetObjectPath() {
  // The path and the location are joined as they are: "C:\App" plus "\run.exe"; no backslash is
  // added, so a relative location must start with one.
  if (objectLocationType_) return objectLocationType_->GetPath(this) + objectLocation_;
  // Without a type the location is taken as an absolute path, without its trailing backslash.
  return support::RemoveTrailingBackslash(objectLocation_);
}

AnsiString TCustomInstallShellLink::LinkFileName() {
  return support::AddTrailingBackslash(GetFullDestDir()) + linkName_;
}

void TCustomInstallShellLink::Install() {
  made_ = false;
  // A blank name throws before anything is made.
  if (rtl::Trim(linkName_).empty()) throw IEInstallShellLink::CreateFmt(kBlankLinkName, {Name()});
  if (objectLink_) {
    // While the linked object is unprocessed, nothing is made and the base Install is skipped, so
    // made_ stays false.
    if (!objectLink_->Processed) return;
    if (objectLink_->Is<TUninstallEXE>()) {
      if (!TheInstall)
        throw IEInstallShellLink::CreateFmt("%s cannot perform operation because there is no TInstall component",
                                            {Name()});
      // The uninstaller's parameter is the product name, which the expansion must not alter.
      Parameters = EscapePercent(TheInstall->Information()->ProductName);
    }
    // The linked folder is made so the shortcut's target exists.
    if (objectLink_->Is<TCustomShellLinkGroup>()) vcl::ForceDirectories(objectLink_->GetFullDestDir());
  }
  if (UpperExt(linkName_) == ".URL") {
    CreateURLFile();
  } else {
    // mtAutoDetect asks GetWindowsKind and uses shell links for kinds 1 and 2 only.
    bool shellLinks = Method == mtShellLinkInterface;
    if (Method == mtAutoDetect) {
      int kind = support::GetWindowsKind();
      shellLinks = kind == 1 || kind == 2;
    }
    // Where Program Manager holds the shortcuts, an auto-detected one outside the
    // Programs menu (a main shortcut, one on the desktop) is an item of the product's group.
    const bool inProgramsMenu = DestDirType() && DestDirType()->Is<TpsProgramMenu>();
    if (shellLinks)
      CreateShellLink();
    else if (Method == mtAutoDetect && MainLinkGroup && !inProgramsMenu)
      AddProgramManagerItem(vcl::ExtractFileName(MainLinkGroup->GetFullDestDir()));
    else
      CreateProgramManagerItem();
  }
  // The base Install runs only after the shortcut exists.
  TInstallObject::Install();
}

void TCustomInstallShellLink::CreateShellLink() {
  vcl::ForceDirectories(GetFullDestDir());
  // Parameters are expanded for this component; the uninstaller's parameter was escaped above, so
  // it passes through unchanged.
  const AnsiString arguments = support::ExpandMetaVariables(Parameters, this);
  const AnsiString target = GetObjectPath();
  ComRef<win::IShellLinkA> link;
  // ComRef releases the link on every exit, throws from OleCheck included.
  vcl::OleCheck(win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                      win::IID_IShellLinkA, link.Out()));
  try {
    vcl::OleCheck(link->SetPath(target.c_str()));
    vcl::OleCheck(link->SetHotkey(HotKey));
    vcl::OleCheck(link->SetArguments(arguments.c_str()));
    // A blank WorkingDir falls back to the target's folder.
    vcl::OleCheck(link->SetWorkingDirectory(rtl::Trim(WorkingDir).empty() ? DirectoryOf(target).c_str()
                                                                            : WorkingDir.c_str()));
    // The icon is set only when a path is given; otherwise the target's own icon is shown.
    if (!rtl::Trim(IconFilePath).empty()) vcl::OleCheck(link->SetIconLocation(IconFilePath.c_str(), IconIndex));
    ComRef<win::IPersistFile> file;
    vcl::OleCheck(link->QueryInterface(win::IID_IPersistFile, file.Out()));
    win::WCHAR name[win::MAX_PATH];
    // Returns 0 when the name does not fit MAX_PATH wide characters.
    if (!win::MultiByteToWideChar(win::CP_ACP, 0, LinkFileName().c_str(), -1, name, win::MAX_PATH))
      throw rtl::Exception(win::SysErrorMessage(win::GetLastError()));  // the name does not fit
    // TRUE makes the saved file the link's current file.
    vcl::OleCheck(file->Save(name, win::TRUE));
  } catch (const vcl::EOleSysError& e) {
    throw IEInstallShellLink::CreateFmt(
        "The TCustomInstallShellLink %s name could not be installed. The following error was reported %s. Error "
        "code %d",
        {Name(), ComErrorText(e), static_cast<int>(e.ErrorCode)});
  } catch (const rtl::Exception& e) {
    throw IEInstallShellLink::CreateFmt(
        "The TCustomInstallShellLink %s name could not be installed. The following error was reported %s",
        {Name(), e.Message()});
  }
  // Set only after Save succeeded.
  made_ = true;
}

void TCustomInstallShellLink::CreateURLFile() {
  vcl::ForceDirectories(GetFullDestDir());
  vcl::Owned<vcl::TIniFile> ini(vcl::TIniFile::Create(LinkFileName()));
  // The raw location goes under [InternetShortcut] as URL=, not the specifier's path.
  ini->WriteString("InternetShortcut", "URL", objectLocation_);
  made_ = true;
}

void TCustomInstallShellLink::CreateProgramManagerItem() {
  // Only a shortcut in the Programs menu becomes an item; otherwise nothing is made and made_
  // stays false.
  if (!DestDirType() || !DestDirType()->Is<TpsProgramMenu>()) return;
  // The group is the last component of the folder: "...\Programs\Tool" gives "Tool".
  AddProgramManagerItem(vcl::ExtractFileName(GetFullDestDir()));
}

void TCustomInstallShellLink::AddProgramManagerItem(const AnsiString& group) {
  if (rtl::Trim(group).empty()) throw IEInstallShellLink::CreateFmt(kBlankLinkName, {Name()});
  ProgramManager->CreateGroup(group);
  AnsiString item = vcl::ChangeFileExt(linkName_, "");
  if (ProgramManager->IndexOfItem(item) > 0) ProgramManager->ReplaceItem(item);
  const AnsiString arguments = support::ExpandMetaVariables(Parameters, this);
  const AnsiString target = GetObjectPath();
  // Returns without setting made_, so nothing is recorded for uninstall.
  if (ProgramManager->CurrentGroup().empty()) return;  // Program Manager gave no listing of the group
  // The command line is the quoted target plus its arguments, and the working directory is the
  // target's folder, quoted.
  ProgramManager->AddItem("\"" + target + "\" " + arguments, item, "", 0, "\"" + DirectoryOf(target) + "\"", "");
  made_ = true;
}

void TCustomInstallShellLink::WriteUninstallInfo(const AnsiString& recordKey) {
  // Only a shortcut made by this run is recorded.
  if (!made_) return;
  if (!AddToUninstallFiles(recordKey, LinkFileName()))
    throw IEInstallShellLink::CreateFmt("Could not record the shortcut %s in the uninstall record. Shortcut %s",
                                        {LinkFileName(), Name()});
}

void TInstallMainLink::Construct(vcl::TComponent* owner) {
  TCustomInstallShellLink::Construct(owner);
  // The main group must exist when a main link is built.
  if (!MainLinkGroup)
    throw IEInstallShellLink::Create(
        "To create a TInstallMainLink you must first have a TMainLinkGroup component in your project");
  // The type is stored directly, because this class's SetDestDirType ignores values.
  SetContainer(MainLinkGroup);
  StoreDestDirType(StandardSpecifier<TpsContainerDestDir>());
}

void TInstallMainLink::SetContainer(TInstallContainer* value) {
  // Only the main group is accepted, and nil is refused too.
  if (value != MainLinkGroup || !value)
    throw IEInstallShellLink::Create(
        "The TMainLinkGroup component must be the Container for TInstallMainLink and TSubLinkGroup components");
  TCustomInstallShellLink::SetContainer(value);
}

// Ignores every value; the container's destination set in Construct stays.
void TInstallMainLink::SetDestDirType(TCustomPathSpecifier*) {}

}  // namespace engine
