#include "uninstaller/routines_Registry.h"

namespace uninstaller {

namespace {

// Runs body with a registry object opened at key under root, when the key opens:
// for writing with write, else for reading alone.
template <class F> void WithKey(int root, const AnsiString& key, bool write, F body) {
  vcl::Owned<support::TvornRegistry> registry(support::TvornRegistry::Create());
  try {
    support::SetRootKeyIndex(registry.get(), root);
    if (registry->KeyExistsReadOnly(key) &&
        (write ? registry->OpenKey(key, false) : registry->OpenKeyReadOnly(key)))
      body(registry.get());
  } catch (const rtl::Exception&) {
  }
}

}  // namespace

void DeleteRegistryValue(int root, const AnsiString& key, const AnsiString& name) {
  WithKey(root, key, true, [&](support::TvornRegistry* registry) { registry->DeleteValue(name); });
}

void GetRegistryKeyNames(int root, const AnsiString& key, vcl::TStrings* list) {
  list->Clear();
  WithKey(root, key, false, [&](support::TvornRegistry* registry) { registry->GetKeyNames(list); });
}

}  // namespace uninstaller
