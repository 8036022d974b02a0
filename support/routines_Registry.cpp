#include "support/routines_Registry.h"

#include <functional>
#include <utility>

#include "rtl/strings.h"
#include "support/routines_Strings.h"
#include "vcl/string_list.h"
#include "win/machine_db.h"
#include "win/registry_store.h"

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
    if (registry->OpenKeyReadOnly(key) && registry->ValueExists(ident))
      return read(*registry.get());
  } catch (...) {
  }
  return fallback;
}

// One value to write, and the message of its failure.
struct ValueWrite {
  AnsiString message;
  std::function<void(TvornRegistry&)> write;
};

thread_local int keptReadsDepth = 0;
thread_local uint64_t keptReadsRuns = 0;

// The key WriteValues last opened in a run of KeptRegistryReads: a run writes to the
// same key for every file, and opening it again each time cost two lookups.
struct KeptOpening {
  int root = -1;
  AnsiString key;
  vcl::Owned<TvornRegistry> registry;
  KeptReadStamp stamp;
};
thread_local KeptOpening keptOpening;

// Moves with this process's changes of keys: their creation, deletion and rights.
KeptReadStamp KeptKeyStamp() {
  if (keptReadsDepth == 0) return {};
  return {keptReadsRuns, registry::KeyChangesOfThisProcess()};
}

// Runs the writes in order through the kept opening of key in one transaction, all or
// none; false when there is none or one fails. A key deleted since (by another process
// too) fails the write, so that the caller writes again through a fresh opening.
bool WriteThroughKeptOpening(int root, const AnsiString& key, const std::vector<ValueWrite>& writes) {
  if (!keptOpening.registry || keptOpening.root != root || keptOpening.key != key ||
      keptOpening.stamp != KeptKeyStamp())
    return false;
  try {
    DbTransaction transaction;
    for (const ValueWrite& w : writes) w.write(*keptOpening.registry.get());
    transaction.Commit();
    return true;
  } catch (const rtl::Exception&) {
    keptOpening.registry.reset();
    return false;
  }
}

// Opens key (creating it) once for the writes, run in order in one transaction; the
// first failure raises EIRCannotWriteValue with its message (the first write's when the
// key cannot be opened or the database not written), the writes before it committed.
// In a run of KeptRegistryReads a key written without failure stays open for the next.
void WriteValues(int root, const AnsiString& key, const std::vector<ValueWrite>& writes) {
  if (WriteThroughKeptOpening(root, key, writes)) return;
  const AnsiString* failure = &writes.front().message;
  auto registry = NewRegistry(root);
  try {
    DbTransaction transaction;
    if (registry->OpenKey(key, true)) {
      failure = nullptr;
      for (const ValueWrite& w : writes) {
        try {
          w.write(*registry.get());
        } catch (const rtl::Exception&) {
          failure = &w.message;
          break;
        }
      }
    }
    transaction.Commit();
  } catch (const EMachineDbError&) {
    if (!failure) failure = &writes.front().message;
  }
  if (failure) throw EIRCannotWriteValue(*failure);
  const KeptReadStamp stamp = KeptKeyStamp();
  if (stamp.run != 0) keptOpening = {root, key, std::move(registry), stamp};
}

}  // namespace

KeptRegistryReads::KeptRegistryReads() {
  if (keptReadsDepth++ == 0) ++keptReadsRuns;
}

KeptRegistryReads::~KeptRegistryReads() {
  if (--keptReadsDepth == 0) keptOpening = {};
}

KeptReadStamp KeptReadStampOf(const AnsiString& ident) {
  if (keptReadsDepth == 0) return {};
  return {keptReadsRuns, registry::ChangesOfThisProcess(ident)};
}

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
  RegWriteStrings(root, key, {{ident, value}});
}

void RegWriteStrings(int root, const AnsiString& key, const std::vector<std::pair<AnsiString, AnsiString>>& values) {
  std::vector<ValueWrite> writes;
  for (const auto& [ident, value] : values)
    writes.push_back({"Cannot install into registry. Key: " + key + " Ident: " + ident + " Value " + value,
                      [&ident, &value](TvornRegistry& r) { r.WriteString(ident, value); }});
  WriteValues(root, key, writes);
}

void RegWriteInteger(int root, const AnsiString& key, const AnsiString& ident, int value) {
  WriteValues(root, key, {{key, [&](TvornRegistry& r) { r.WriteInteger(ident, value); }}});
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
