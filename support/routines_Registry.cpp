#include "support/routines_Registry.h"

#include "rtl/strings.h"
#include "support/routines_Strings.h"
#include "vcl/string_list.h"

namespace support {

using namespace win;

namespace {

constexpr PredefinedKey kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER,
                                     HKEY_DYN_DATA,     HKEY_LOCAL_MACHINE,  HKEY_USERS};

const char* const kRunOnceKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Reads ask for read access alone, so that a key the user may only read reads.
template <class T, class Read>
T ReadValue(int root, const AnsiString& key, const AnsiString& ident, const T& fallback, Read read) {
  try {
    auto registry = NewRegistry(root);
    if (registry->KeyExistsReadOnly(key) && registry->OpenKeyReadOnly(key) && registry->ValueExists(ident))
      return read(*registry.get());
  } catch (...) {
  }
  return fallback;
}

template <class Write>
void WriteValue(int root, const AnsiString& key, const AnsiString& message, Write write) {
  auto registry = NewRegistry(root);
  if (!registry->OpenKey(key, true)) throw EIRCannotWriteValue(message);
  try {
    write(*registry.get());
  } catch (const rtl::Exception&) {
    throw EIRCannotWriteValue(message);
  }
}

}  // namespace

vcl::Owned<TvornRegistry> NewRegistry(int root) {
  vcl::Owned<TvornRegistry> registry(TvornRegistry::Create());
  SetRootKeyIndex(registry.get(), root);
  return registry;
}

void SetRootKeyIndex(vcl::TRegistry* registry, int index) {
  if (index >= 0 && index < static_cast<int>(std::size(kRoots))) registry->SetRootKey(kRoots[index]);
}

int RootKeyIndexOf(HKEY root, int defaultIndex) {
  for (int i = 0; i < static_cast<int>(std::size(kRoots)); ++i)
    if (kRoots[i] == root) return i;
  return defaultIndex;
}

void RegWriteString(int root, const AnsiString& key, const AnsiString& ident, const AnsiString& value) {
  WriteValue(root, key, "Cannot install into registry. Key: " + key + " Ident: " + ident + " Value " + value,
             [&](TvornRegistry& r) { r.WriteString(ident, value); });
}

void RegWriteInteger(int root, const AnsiString& key, const AnsiString& ident, int value) {
  WriteValue(root, key, key, [&](TvornRegistry& r) { r.WriteInteger(ident, value); });
}

AnsiString RegReadString(int root, const AnsiString& key, const AnsiString& ident,
                         const AnsiString& defaultValue) {
  return ReadValue(root, key, ident, defaultValue, [&](TvornRegistry& r) { return r.ReadString(ident); });
}

int RegReadInteger(int root, const AnsiString& key, const AnsiString& ident, int defaultValue) {
  return ReadValue(root, key, ident, defaultValue, [&](TvornRegistry& r) { return r.ReadInteger(ident); });
}

void RegDeleteKeyTree(int root, const AnsiString& key) {
  bool relative = false;
  if (vcl::TRegistry::SplitKey(key, relative).empty()) return;  // a root is never deleted
  try {
    vcl::Owned<vcl::TStringList> names(vcl::TStringList::Create());
    {
      auto registry = NewRegistry(root);
      if (!registry->OpenKey(key, false)) return;
      registry->GetKeyNames(names.get());
      registry->CloseKey();
    }
    for (int i = 0; i < names->Count(); ++i) RegDeleteKeyTree(root, AddTrailingBackslash(key) + names->Get(i));
    NewRegistry(root)->DeleteKeyTree(key);
  } catch (...) {
  }
}

bool AddRunOnce(const AnsiString& name, const AnsiString& command, bool unique) {
  auto registry = NewRegistry(hkLocalMachine);
  if (!registry->OpenKey(kRunOnceKey, true)) return false;
  AnsiString valueName = name;
  for (int n = 1; unique && registry->ValueExists(valueName); ++n) valueName = name + rtl::IntToStr(n);
  try {
    registry->WriteString(valueName, command);
  } catch (const rtl::Exception&) {
    return false;
  }
  registry->SetLazyWrite(false);
  registry->CloseKey();
  return true;
}

}  // namespace support
