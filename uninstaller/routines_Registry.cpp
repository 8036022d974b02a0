#include "uninstaller/routines_Registry.h"

#include <algorithm>

#include "win/registry.h"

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

bool ReadDWord(support::TvornRegistry* registry, const AnsiString& name, int& value) {
  if (registry->GetDataType(name) != vcl::rdInteger) return false;
  value = registry->ReadInteger(name);
  return true;
}

std::vector<TKeyValue> KeyValues(support::TvornRegistry* key) {
  std::vector<TKeyValue> values;
  // Room for a record's values; a longer one makes the call ask again with more, so
  // that no pass over every value finds the longest first.
  std::string name(256, '\0'), data(1024, '\0');
  for (win::DWORD i = 0;;) {
    win::DWORD nameSize = static_cast<win::DWORD>(name.size()), dataSize = static_cast<win::DWORD>(data.size()), type = 0;
    const win::LONG result = win::RegEnumValue(key->CurrentKey(), i, name.data(), &nameSize, nullptr, &type,
                                               reinterpret_cast<win::BYTE*>(data.data()), &dataSize);
    if (result == win::ERROR_MORE_DATA) {  // again with room for it
      name.resize(std::max<size_t>(name.size() * 2, 256));
      data.resize(std::max<size_t>(data.size(), dataSize));
      continue;
    }
    if (result != win::ERROR_SUCCESS) break;
    // As ReadString reads it: text up to its first NUL, and nothing as an empty text.
    const bool text = type == win::REG_SZ || type == win::REG_EXPAND_SZ || dataSize == 0;
    const AnsiString content(data.data(), text ? dataSize : 0);
    values.push_back({name.substr(0, nameSize), content.substr(0, content.find('\0')), text, type});
    ++i;
  }
  return values;
}

std::vector<AnsiString> TextValueNames(support::TvornRegistry* key) {
  std::vector<AnsiString> names;
  for (const TKeyValue& value : KeyValues(key))
    if (value.IsText) names.push_back(value.Name);
  return names;
}

}  // namespace uninstaller
