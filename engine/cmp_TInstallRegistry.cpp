/*
 * Implements registry entries, their collection and the registry component. Install asks
 * OnBeforeWriteEntry about each entry, writes the accepted ones under RootKey at the path
 * GetKeyPath builds, and remembers which ones it wrote. WriteUninstallInfo then appends a numbered
 * record holding the key, the root and the written value names with their texts. Entries make the
 * component hear of their path specifier's destruction, and its Notification drops that specifier
 * from them. A key derived from the product's information makes the component watch the driver and
 * fall back to an absolute key when the driver goes.
 */
#include "engine/cmp_TInstallRegistry.h"

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TPathSpecifier.h"
#include "rtl/strings.h"
#include "support/cmp_TVornRegistry.h"
#include "vcl/owned.h"

namespace engine {

// Boolean, Integer, Text and PathSpecifier go through setters that switch EntryType only when the
// entry has an owner that is not loading, so a streamed EntryType survives whatever order the
// values are read in.
VCL_CLASS_IMPLEMENT(TRegistryEntry,
                    vcl::Property<&TRegistryEntry::BooleanValue, &TRegistryEntry::SetBoolean>("Boolean"),
                    vcl::Property<&TRegistryEntry::EntryType>("EntryType"),
                    vcl::Property<&TRegistryEntry::Ident>("Ident"),
                    vcl::Property<&TRegistryEntry::IntegerValue, &TRegistryEntry::SetInteger>("Integer"),
                    vcl::Property<&TRegistryEntry::PathSpecifier, &TRegistryEntry::SetPathSpecifier>(
                        "PathSpecifier"),
                    vcl::Property<&TRegistryEntry::Text, &TRegistryEntry::SetText>("Text"));

VCL_CLASS_IMPLEMENT(TRegistryEntries);
VCL_CLASS_IMPLEMENT(TCustomInstallRegistry);

VCL_CLASS_IMPLEMENT(TInstallRegistry,
                    vcl::Property<&TInstallObject::Container, &TInstallObject::SetContainer>("Container"),
                    vcl::Property<&TCustomInstallRegistry::Entries, &TCustomInstallRegistry::SetEntries>("Entries"),
                    vcl::Property<&TInstallContainer::InstallTypes, &TInstallContainer::SetInstallTypes>(
                        "InstallTypes")
                        .Default(kAllInstallTypes),
                    vcl::Property<&TCustomInstallRegistry::Key, &TCustomInstallRegistry::SetKey>("Key"),
                    vcl::Property<&TCustomInstallRegistry::KeySpecifierType,
                                  &TCustomInstallRegistry::SetKeySpecifierType>("KeySpecifierType"),
                    vcl::Property<&TCustomInstallRegistry::RootKey>("RootKey").Default(support::hkLocalMachine),
                    vcl::Property<&TInstallContainer::Uninstall>("Uninstall").Default(true),
                    vcl::Property<&TInstallContainer::OnAfterProcess>("OnAfterProcess"),
                    vcl::Property<&TInstallContainer::OnBeforeProcess>("OnBeforeProcess"),
                    vcl::Property<&TCustomInstallRegistry::OnBeforeWriteEntry>("OnBeforeWriteEntry"));

namespace {

const char* const kNoDriver = "There is no TInstall component in your project";

// Every specifier but ksAbsolute builds the key from the driver's information.
bool IsDerivedKey(TKeySpecifier type) { return type != ksAbsolute; }

}  // namespace

// ---- TRegistryEntry ----

void TRegistryEntry::Construct(vcl::TCollection* collection) {
  TCollectionItem::Construct(collection);
  boolean_ = false;
  EntryType = retText;
  integer_ = 0;
  pathSpecifier_ = nullptr;
  // Stays nil until the component's Loaded calls SetOwners, so until then the setters leave
  // EntryType alone.
  owner_ = nullptr;
}

void TRegistryEntry::Assign(vcl::TPersistent* source) {
  if (!source || !source->Is<TRegistryEntry>()) {
    TCollectionItem::Assign(source);
    return;
  }
  auto* other = static_cast<TRegistryEntry*>(source);
  boolean_ = other->boolean_;
  EntryType = other->EntryType;
  Ident = other->Ident;
  integer_ = other->integer_;
  // The specifier pointer is shared, not copied; the owner is not taken, and WatchSpecifier
  // registers the specifier with this entry's own collection holder.
  pathSpecifier_ = other->pathSpecifier_;
  text_ = other->text_;
  WatchSpecifier();
}

// The component holding the collection hears of the specifier's destruction, owner
// or not yet.
void TRegistryEntry::WatchSpecifier() {
  // For an owned collection GetOwner gives the component passed to TRegistryEntries::Construct.
  vcl::TPersistent* holder = Collection() ? Collection()->GetOwner() : nullptr;
  if (pathSpecifier_ && holder && holder->Is<TCustomInstallRegistry>())
    pathSpecifier_->FreeNotification(static_cast<TCustomInstallRegistry*>(holder));
}

bool TRegistryEntry::OwnerActive() const {
  // While the owner loads, streamed values arrive one by one; without this check, reading Integer
  // after EntryType would overwrite the streamed type.
  return owner_ && !owner_->ComponentState().Contains(vcl::csLoading);
}

void TRegistryEntry::SetBoolean(bool value) {
  if (OwnerActive()) EntryType = retBoolean;
  boolean_ = value;
}

void TRegistryEntry::SetInteger(int value) {
  if (OwnerActive()) EntryType = retInteger;
  integer_ = value;
}

void TRegistryEntry::SetText(const AnsiString& value) {
  if (OwnerActive()) EntryType = retText;
  text_ = value;
}

void TRegistryEntry::SetPathSpecifier(TCustomPathSpecifier* value) {
  if (OwnerActive()) {
    if (value) {
      // Validate can throw, and it does so before Text, EntryType or the pointer change.
      value->Validate(owner_);
      // Text "%p" makes ExpandedText give just the specifier's directory.
      text_ = "%p";
    }
    // Also a text entry when value is nil.
    EntryType = retText;
  }
  pathSpecifier_ = value;
  WatchSpecifier();
}

void TRegistryEntry::SetOwner(TCustomInstallRegistry* owner) { owner_ = owner; }

AnsiString TRegistryEntry::ExpandedText() {
  if (!pathSpecifier_) return text_;
  // Example: Text "%p\bin" with the specifier's path "C:\App" gives "C:\App\bin".
  return TPathSpecifier::ExpandTemplate(text_, pathSpecifier_->GetPath(owner_));
}

void TRegistryEntry::WriteEntry(int root, const AnsiString& keyPath) {
  // Owned frees the registry object on every exit, the throw below included.
  vcl::Owned<support::TvornRegistry> registry(support::TvornRegistry::Create());
  support::SetRootKeyIndex(registry.get(), root);
  // true lets OpenKey create a missing key; the error names the owner, or gives an empty name when
  // the entry has none.
  if (!registry->OpenKey(keyPath, true))
    throw IERegistryEntry::CreateFmt("%s cannot create the key %s in the registry",
                                     {owner_ ? owner_->Name() : AnsiString(), keyPath});
  switch (EntryType) {
    case retText: registry->WriteString(Ident, ExpandedText()); break;
    case retInteger: registry->WriteInteger(Ident, integer_); break;
    // A Boolean is stored as the integer 1 or 0.
    case retBoolean: registry->WriteInteger(Ident, boolean_ ? 1 : 0); break;
  }
}

// ---- TRegistryEntries ----

void TRegistryEntries::Construct(TCustomInstallRegistry* owner) {
  // A nil owner is refused: WatchSpecifier and the owners set in Loaded rely on the collection's
  // holder being this component.
  if (!owner) throw IERegistryEntries::Create("Cannot create a TRegistryEntries component with a Nil Owner");
  TOwnedCollection::Construct(owner, TRegistryEntry::StaticClass());
}

void TRegistryEntries::SetOwners(TCustomInstallRegistry* owner) {
  // Called from Loaded, because entries read from the stream have no owner until then.
  for (int i = 0; i < Count(); ++i) Items(i)->SetOwner(owner);
}

// ---- TCustomInstallRegistry ----

void TCustomInstallRegistry::Construct(vcl::TComponent* owner) {
  TInstallObject::Construct(owner);
  entries_ = TRegistryEntries::Create(this);
  // The default is an absolute key under the local machine root.
  key_ = "\\SOFTWARE\\MyStuff";
  keySpecifierType_ = ksAbsolute;
  RootKey = support::hkLocalMachine;
  Include = true;
  ProcessedByContainer = false;
}

void TCustomInstallRegistry::Destroy() {
  vcl::FreeAndNil(entries_);
  TInstallObject::Destroy();
}

void TCustomInstallRegistry::Loaded() {
  TInstallObject::Loaded();
  entries_->SetOwners(this);
  // Repeated here so a derived key read from the stream watches the driver once loading is over.
  WatchDriver();
}

// A key derived from the product's information hears of the driver's destruction.
void TCustomInstallRegistry::WatchDriver() {
  if (IsDerivedKey(keySpecifierType_) && TheInstall) TheInstall->FreeNotification(this);
}

void TCustomInstallRegistry::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TInstallObject::Notification(component, operation);
  // Only removals matter; after Destroy has freed the entries (leaving entries_ nil) notifications
  // are ignored.
  if (operation != vcl::opRemove || !entries_) return;
  for (int i = 0; i < entries_->Count(); ++i) {
    TRegistryEntry* entry = entries_->Items(i);
    if (entry->PathSpecifier() != component) continue;
    // SetPathSpecifier(nullptr) makes the entry a text entry when its owner is active; saving and
    // restoring the type keeps an integer or Boolean entry's type, and Text keeps its value.
    TRegistryEntryType type = entry->EntryType;
    entry->SetPathSpecifier(nullptr);
    entry->EntryType = type;
  }
  // Without the driver a derived key cannot be built, so it becomes absolute; key_ was cleared
  // when the derived type was set, so the key stays empty until set again.
  if (component->Is<TCustomInstall>() && IsDerivedKey(keySpecifierType_)) keySpecifierType_ = ksAbsolute;
}

void TCustomInstallRegistry::HandleEvent(TInstallContainer* sender, int code, vcl::TObject* po) {
  TInstallObject::HandleEvent(sender, code, po);
  // Registry components are processed when a container broadcasts evProcessRegistry, not in their
  // container's walk (ProcessedByContainer is false).
  if (code == evProcessRegistry) Process();
}

void TCustomInstallRegistry::SetEntries(TRegistryEntries* value) { entries_->Assign(value); }

void TCustomInstallRegistry::SetKey(const AnsiString& value) {
  // With a derived type the value is dropped, so an absolute key must be set after
  // KeySpecifierType is ksAbsolute.
  key_ = IsDerivedKey(keySpecifierType_) ? AnsiString() : value;
}

void TCustomInstallRegistry::SetKeySpecifierType(TKeySpecifier value) {
  if (IsDerivedKey(value)) {
    // While loading the driver may not exist yet, so the check applies only outside loading.
    if (!ComponentState().Contains(vcl::csLoading) && !TheInstall) throw IEInstallRegistry::Create(kNoDriver);
    key_.clear();
    // A derived key always lives under the local machine root.
    RootKey = support::hkLocalMachine;
  }
  keySpecifierType_ = value;
  WatchDriver();
}

AnsiString TCustomInstallRegistry::GetKeyPath() {
  if (keySpecifierType_ == ksAbsolute) {
    AnsiString path = key_;
    // Only one trailing backslash is removed: "\SOFTWARE\MyStuff\" gives "\SOFTWARE\MyStuff".
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
  }
  if (!TheInstall) throw IEInstallRegistry::Create(kNoDriver);
  support::TInstallInformation* info = TheInstall->Information();
  // Example with company C, product P and version V: ksCompanyName gives "\SOFTWARE\C",
  // ksProductName "\SOFTWARE\C\P" and ksVersion "\SOFTWARE\C\P\V".
  AnsiString path = "\\SOFTWARE\\" + info->CompanyName;
  if (keySpecifierType_ != ksCompanyName) path += "\\" + info->ProductName;
  if (keySpecifierType_ == ksVersion) path += "\\" + info->Version;
  return path;
}

void TCustomInstallRegistry::Install() {
  // Reset on each run so that WriteUninstallInfo records only what this run wrote.
  written_.assign(entries_->Count(), false);
  for (int i = 0; i < entries_->Count(); ++i) {
    TRegistryEntry* entry = entries_->Items(i);
    bool proceed = true;
    // The handler can set Continue to false; that entry is neither written nor recorded.
    if (OnBeforeWriteEntry) OnBeforeWriteEntry(this, entry, proceed);
    if (!proceed) continue;
    // A throw from WriteEntry ends the loop, so later entries stay unwritten and the base Install
    // does not run.
    entry->WriteEntry(RootKey, GetKeyPath());
    written_[i] = true;
  }
  TInstallObject::Install();
}

void TCustomInstallRegistry::WriteUninstallInfo(const AnsiString& recordKey) {
  const AnsiString listKey = recordKey + "\\RegistryKeys";
  // A missing counter reads as "0", so the first component to record gets RegistryKey1 and the
  // next one RegistryKey2.
  int n = rtl::StrToInt(support::RegReadString(support::hkLocalMachine, listKey, "Entries", "0")) + 1;
  support::RegWriteString(support::hkLocalMachine, listKey, "Entries", rtl::IntToStr(n));
  const AnsiString record = listKey + "\\RegistryKey" + rtl::IntToStr(n);
  support::RegWriteString(support::hkLocalMachine, record, "Key", GetKeyPath());
  // The root is stored as the enum's integer.
  support::RegWriteInteger(support::hkLocalMachine, record, "Root", RootKey);
  // Bounded by both sizes, so entries added after Install are never read out of range in written_.
  for (int i = 0; i < entries_->Count() && i < static_cast<int>(written_.size()); ++i) {
    if (!written_[i]) continue;  // only what this run wrote is the uninstaller's to delete
    TRegistryEntry* entry = entries_->Items(i);
    // The value name is Ident, and the recorded data is the expanded text for every entry type.
    support::RegWriteString(support::hkLocalMachine, record + "\\Entries", entry->Ident, entry->ExpandedText());
  }
}

}  // namespace engine
