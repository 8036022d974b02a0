// Registry components: install objects that write a fixed set of values (texts, in
// which a path specifier's directory can be put, integers and Booleans) into one
// registry key, given absolutely or derived from the product's company name, product
// name and version, and list that key and its value names in the uninstall record.
#pragma once
#include <vector>

#include "engine/cmp_TInstallObject.h"
#include "support/routines_Registry.h"
#include "vcl/collection.h"

namespace support {
// Type information for the stored RootKey.
inline constexpr vcl::TEnumInfo TRootKeys_TypeInfo{
    "TRootKeys", "hkClassesRoot, hkCurrentConfig, hkCurrentUser, hkDynData, hkLocalMachine, hkUsers"};
constexpr const vcl::TEnumInfo* EnumInfoOf(TRootKeys) { return &TRootKeys_TypeInfo; }
}  // namespace support

namespace engine {

TRANSLATOR_DECLARE_IEXCEPTION(IERegistryEntry, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IERegistryEntries, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IEInstallRegistry, translator::IException);
TRANSLATOR_DECLARE_IEXCEPTION(IEInstallRegistryList, translator::IException);  // raised by nothing yet

VCL_ENUM(TRegistryEntryType, retText, retInteger, retBoolean)
VCL_ENUM(TKeySpecifier, ksAbsolute, ksCompanyName, ksProductName, ksVersion)

class TCustomInstallRegistry;

class TRegistryEntry : public vcl::TCollectionItem {
  VCL_CLASS(TRegistryEntry, vcl::TCollectionItem)
public:
  void Construct(vcl::TCollection* collection) override;
  void Assign(vcl::TPersistent* source) override;  // the six values, not the owner

  // Outside loading, setting a value makes the entry of that value's type.
  bool BooleanValue() const { return boolean_; }
  void SetBoolean(bool value);
  int IntegerValue() const { return integer_; }
  void SetInteger(int value);
  const AnsiString& Text() const { return text_; }
  void SetText(const AnsiString& value);
  TCustomPathSpecifier* PathSpecifier() const { return pathSpecifier_; }
  // Outside loading: validated for the owner, Text "%p", a text entry.
  void SetPathSpecifier(TCustomPathSpecifier* value);

  // Text with the specifier's directory put in for "%p".
  AnsiString ExpandedText();
  // Opens (creating) root\keyPath and writes the value named Ident.
  void WriteEntry(int root, const AnsiString& keyPath);

  TCustomInstallRegistry* Owner() const { return owner_; }
  void SetOwner(TCustomInstallRegistry* owner);

  TRegistryEntryType EntryType;
  AnsiString Ident;

private:
  bool OwnerActive() const;  // an owner that is not loading
  void WatchSpecifier();

  bool boolean_;
  int integer_;
  AnsiString text_;
  TCustomPathSpecifier* pathSpecifier_;
  TCustomInstallRegistry* owner_;
};

class TRegistryEntries : public vcl::TOwnedCollection {
  VCL_CLASS(TRegistryEntries, vcl::TOwnedCollection)
public:
  using vcl::TOwnedCollection::Construct;
  void Construct(TCustomInstallRegistry* owner);  // IERegistryEntries for nil
  TRegistryEntry* Add() { return static_cast<TRegistryEntry*>(TCollection::Add()); }
  TRegistryEntry* Items(int index) const { return static_cast<TRegistryEntry*>(TCollection::Items(index)); }
  void SetOwners(TCustomInstallRegistry* owner);
};

using TBeforeWriteEntry =
    vcl::TEvent<void(TCustomInstallRegistry* InstallRegistry, TRegistryEntry* Entry, bool& Continue)>;

class TCustomInstallRegistry : public TInstallObject {
  VCL_CLASS(TCustomInstallRegistry, TInstallObject)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  void Loaded() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  int RegisteredType() override { return rtRegistry; }
  void HandleEvent(TInstallContainer* sender, int code, vcl::TObject* po) override;
  void Install() override;
  void WriteUninstallInfo(const AnsiString& recordKey) override;

  TRegistryEntries* Entries() const { return entries_; }
  virtual void SetEntries(TRegistryEntries* value);  // copies the entries
  const AnsiString& Key() const { return key_; }
  virtual void SetKey(const AnsiString& value);  // kept only for ksAbsolute
  TKeySpecifier KeySpecifierType() const { return keySpecifierType_; }
  virtual void SetKeySpecifierType(TKeySpecifier value);
  virtual AnsiString GetKeyPath();

  support::TRootKeys RootKey;
  TBeforeWriteEntry OnBeforeWriteEntry;

private:
  void WatchDriver();
  TRegistryEntries* entries_;
  std::vector<bool> written_;  // by entry: the last Install wrote it
  AnsiString key_;
  TKeySpecifier keySpecifierType_;
};

class TInstallRegistry : public TCustomInstallRegistry {
  VCL_CLASS(TInstallRegistry, TCustomInstallRegistry)
};

}  // namespace engine
