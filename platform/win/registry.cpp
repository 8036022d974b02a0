/*
 * Implements the Win32 registry calls over the machine database's key store. A predefined root is
 * recognized by RootKeyId and never allocated. An opened key is an OpenKey handle holding the
 * key's id, the rights granted when it was opened and its full path. Each call resolves its handle
 * through Use, which checks those rights and whether the key still exists, and runs inside Guarded
 * so that a database exception becomes ERROR_CANTREAD or ERROR_CANTWRITE. A change runs in a
 * DbTransaction committed only after every check passed, and every open or create is logged to a
 * bounded list of access requests.
 */
#include "win/registry.h"

#include <cstring>
#include <deque>
#include <mutex>

#include "rtl/strings.h"
#include "win/handles.h"
#include "win/machine.h"
#include "win/machine_db.h"
#include "win/registry_store.h"

namespace win {

namespace {

using registry::KeyId;

// Win32 error codes for a registry read or write that failed, returned by Guarded.
constexpr LONG ERROR_CANTREAD = 1012;
constexpr LONG ERROR_CANTWRITE = 1013;
constexpr REGSAM kGenericRead = 0x80000000, kGenericWrite = 0x40000000, kGenericExecute = 0x20000000;
constexpr REGSAM DELETE_RIGHT = 0x00010000;

// access is what the open granted, and later calls are checked against it rather than the key's
// current rights; path begins with the root's full name.
struct OpenKey : HandleObject {
  KeyId id = 0;
  REGSAM access = 0;
  std::string path;
};

// The access request log, touched only under requestsMutex.
std::mutex requestsMutex;
std::deque<RegistryAccessRequest> requests;

void LogRequest(const std::string& path, REGSAM desired) {
  std::lock_guard<std::mutex> lock(requestsMutex);
  // Once kKeptRegistryAccessRequests entries are held the oldest is dropped, so the list keeps the
  // latest ones.
  if (requests.size() == kKeptRegistryAccessRequests) requests.pop_front();
  requests.push_back({path, desired});
}

// The specific and standard rights a mask asks for, generic rights mapped.
REGSAM SpecificRights(REGSAM desired, REGSAM granted) {
  if (desired & GENERIC_ALL) desired |= KEY_ALL_ACCESS;
  if (desired & (kGenericRead | kGenericExecute)) desired |= KEY_READ;
  if (desired & kGenericWrite) desired |= KEY_WRITE;
  // MAXIMUM_ALLOWED asks for exactly the granted rights, so alone it is never denied; kGenericRead
  // maps to KEY_READ, and bits outside KEY_ALL_ACCESS are dropped.
  if (desired & MAXIMUM_ALLOWED) desired |= granted;
  return desired & KEY_ALL_ACCESS;
}

bool IsNtProfile() { return CurrentMachine().GetProfile().platformId == VER_PLATFORM_WIN32_NT; }

// The key a handle names, when it still exists and the handle holds the needed rights.
struct KeyRef {
  KeyId id = 0;
  REGSAM access = 0;  // of a root, read only when the call needs rights
  std::string path;
  bool isRoot = false;
};

// Whether Use asks that an opened key still exists, or leaves it to the row the call
// reads: a key's values and subkeys go with it, so that a row found shows the key,
// and the call asks Missing when it finds none.
enum class Existence { Asked, ShownByRow };

// A root skips the rights lookup unless needed is non-zero, and fails with ERROR_BADKEY when its
// rights cannot be read. An open key is judged by the rights it was opened with. A handle opened
// with KEY_READ that asks for KEY_SET_VALUE is denied, but its answer is ERROR_KEY_DELETED if the
// key was deleted meanwhile, because existence is checked whenever rights are missing.
LONG Use(HKEY handle, REGSAM needed, KeyRef& ref, Existence existence = Existence::Asked) {
  REGSAM rights = 0;
  if (KeyId root = registry::RootKeyId(handle)) {
    ref = {root, 0, RootKeyName(handle), true};
    // A root is never deleted: its rights are read only for a call that needs some.
    if (!needed) return ERROR_SUCCESS;
    if (!registry::KeyRights(root, rights)) return ERROR_BADKEY;
    ref.access = rights;
  } else {
    OpenKey* key = FindHandleOf<OpenKey>(handle);
    if (!key) return ERROR_INVALID_HANDLE;
    ref = {key->id, key->access, key->path, false};
    const bool denied = needed & ~ref.access;  // a deleted key's error comes first
    if ((existence == Existence::Asked || denied) && !registry::KeyRights(key->id, rights)) return ERROR_KEY_DELETED;
  }
  return (needed & ~ref.access) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

// The error of a call that found no row of a key it used with Existence::ShownByRow.
LONG Missing(const KeyRef& ref, LONG notFound) {
  REGSAM rights = 0;
  return ref.isRoot || registry::KeyRights(ref.id, rights) ? notFound : ERROR_KEY_DELETED;
}

// Runs an API body; a failure of the database becomes the registry's read or write error.
template <class F>
LONG Guarded(LONG onFailure, F body) {
  try {
    // Only rtl::Exception is turned into onFailure; other exceptions pass to the caller.
    return body();
  } catch (const rtl::Exception&) {
    return onFailure;
  }
}

// A null or empty subKey leaves base as is; "HKEY_CURRENT_USER" with "Software\X" gives
// "HKEY_CURRENT_USER\Software\X".
std::string JoinPath(const std::string& base, const char* subKey) {
  return subKey && *subKey ? base + "\\" + subKey : base;
}

// Makes the missing keys of names below base in one transaction, checking the rights
// asked for before it commits; id and rights are the last key's.
LONG CreatePath(const KeyRef& base, const std::vector<std::string>& names, REGSAM desired, KeyId& id,
                REGSAM& rights, bool& created) {
  DbTransaction transaction;
  id = base.id;
  created = false;
  for (size_t i = 0; i < names.size(); ++i) {
    KeyId child = 0;
    if (registry::FindSubKey(id, names[i], child)) {
      id = child;
      continue;
    }
    REGSAM parentRights = 0;
    // A parent whose rights cannot be read leaves parentRights at 0 and is denied.
    registry::KeyRights(id, parentRights);
    // Below a root, the root's own rights are the parent's.
    if (!(parentRights & KEY_CREATE_SUB_KEY) || (i == 0 && !base.isRoot && !(base.access & KEY_CREATE_SUB_KEY)))
      return ERROR_ACCESS_DENIED;
    id = registry::AddSubKey(id, names[i]);
    created = true;
  }
  registry::KeyRights(id, rights);
  // The last key's rights are checked against desired before Commit, so a denial here returns
  // without committing the keys just added.
  if (SpecificRights(desired, rights) & ~rights) return ERROR_ACCESS_DENIED;
  transaction.Commit();
  return ERROR_SUCCESS;
}

LONG OpenOrCreate(HKEY key, const char* subKey, REGSAM desired, bool create, HKEY* result,
                  DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyRef base;
  std::string path;
  std::vector<std::string> names;
  KeyId id = 0;
  REGSAM rights = 0;
  bool found = false;
  {
    DbSnapshot snapshot;  // the handle's key and the path's as they are at one moment
    // Rights 0: opening needs nothing from the handle; CreatePath checks KEY_CREATE_SUB_KEY itself
    // when it adds a key.
    if (LONG error = Use(key, 0, base)) return error;
    path = JoinPath(base.path, subKey);
    // Logged before the path is checked, so refused and malformed requests are recorded too.
    LogRequest(path, desired);
    if (!registry::SplitKeyPath(subKey ? subKey : "", names)) return ERROR_BAD_PATHNAME;
    found = registry::FindKey(base.id, names, id, rights);
  }
  // Creation runs after the snapshot ends, in CreatePath's own transaction.
  if (!found && !create) return ERROR_FILE_NOT_FOUND;
  bool created = false;
  if (!found)
    if (LONG error = CreatePath(base, names, desired, id, rights, created)) return error;
  REGSAM wanted = SpecificRights(desired, rights);
  // Rights the key lacks are denied; the handle receives only wanted, the request mapped to key
  // rights.
  if (wanted & ~rights) return ERROR_ACCESS_DENIED;

  auto handle = std::make_unique<OpenKey>();
  handle->id = id;
  handle->access = wanted;
  handle->path = path;
  *result = AddHandle(std::move(handle));
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// Copies data into a caller's buffer with the registry's size rules.
LONG CopyData(const std::string& data, BYTE* buffer, DWORD* size) {
  if (buffer) {
    if (!size) return ERROR_INVALID_PARAMETER;
    if (*size < data.size()) {
      *size = static_cast<DWORD>(data.size());
      return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, data.data(), data.size());
  }
  if (size) *size = static_cast<DWORD>(data.size());
  return ERROR_SUCCESS;
}

// Copies a name with its terminating zero; size counts characters without it on return.
LONG CopyName(const std::string& name, char* buffer, DWORD* size) {
  if (!buffer || !size) return ERROR_INVALID_PARAMETER;
  // The zero must fit too: "Run" needs *size of at least 4 and sets it to 3; on ERROR_MORE_DATA
  // *size is left unchanged.
  if (*size <= name.size()) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Classes and write times are not stored; they are reported empty and zero.
void ClearClassAndTime(char* keyClass, DWORD* classSize, FILETIME* lastWriteTime) {
  if (keyClass && classSize && *classSize > 0) keyClass[0] = 0;
  if (classSize) *classSize = 0;
  if (lastWriteTime) *lastWriteTime = {0, 0};
}

// Each root with its full and short name: RootKeyName gives the full one, RootKeyOfName accepts
// either.
constexpr struct {
  PredefinedKey root;
  const char* name;
  const char* shortName;
} kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
    {HKEY_USERS, "HKEY_USERS", "HKU"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", "HKCC"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA", "HKDD"},
};

}  // namespace

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM desired, HKEY* result) {
  return Guarded(ERROR_CANTREAD, [&]() -> LONG { return OpenOrCreate(key, subKey, desired, false, result, nullptr); });
}

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM desired, void*,
                    HKEY* result, DWORD* disposition) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return Guarded(ERROR_CANTWRITE,
                 [&]() -> LONG { return OpenOrCreate(key, subKey, desired, true, result, disposition); });
}

LONG RegCloseKey(HKEY key) {
  // A root handle is never allocated, so closing one succeeds without doing anything.
  if (registry::RootKeyId(key)) return ERROR_SUCCESS;
  if (!FindHandleOf<OpenKey>(key)) return ERROR_INVALID_HANDLE;
  CloseHandle(key);
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY key) {
  return Guarded(ERROR_CANTWRITE, [&]() -> LONG {
    KeyRef ref;
    // Only checks that the handle names a live key, then flushes the whole database.
    if (LONG error = Use(key, 0, ref)) return error;
    FlushMachineDb();
    return ERROR_SUCCESS;
  });
}

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data,
                     DWORD* dataSize) {
  return Guarded(ERROR_CANTREAD, [&]() -> LONG {
    KeyRef ref;
    if (LONG error = Use(key, KEY_QUERY_VALUE, ref, Existence::ShownByRow)) return error;
    registry::Value value;
    // A null name is looked up as the empty name; not finding it gives ERROR_FILE_NOT_FOUND, or
    // ERROR_KEY_DELETED when the key itself is gone.
    if (!registry::FindValue(ref.id, valueName ? valueName : "", value)) return Missing(ref, ERROR_FILE_NOT_FOUND);
    if (type) *type = value.type;
    return CopyData(value.data, data, dataSize);
  });
}

LONG RegSetValueEx(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data,
                   DWORD dataSize) {
  // Null data is accepted only with size 0 and stores an empty value.
  if (!data && dataSize > 0) return ERROR_INVALID_PARAMETER;
  return Guarded(ERROR_CANTWRITE, [&]() -> LONG {
    DbTransaction transaction;
    KeyRef ref;
    if (LONG error = Use(key, KEY_SET_VALUE, ref, Existence::ShownByRow)) return error;
    if (!registry::SetValue(ref.id, valueName ? valueName : "", type,
                            std::string(reinterpret_cast<const char*>(data), data ? dataSize : 0)))
      return ERROR_KEY_DELETED;
    transaction.Commit();
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValue(HKEY key, const char* valueName) {
  return Guarded(ERROR_CANTWRITE, [&]() -> LONG {
    DbTransaction transaction;
    KeyRef ref;
    // Existence is asked up front because a failed DeleteValue is reported only as
    // ERROR_FILE_NOT_FOUND.
    if (LONG error = Use(key, KEY_SET_VALUE, ref)) return error;
    if (!registry::DeleteValue(ref.id, valueName ? valueName : "")) return ERROR_FILE_NOT_FOUND;
    transaction.Commit();
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteKey(HKEY key, const char* subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return Guarded(ERROR_CANTWRITE, [&]() -> LONG {
    DbTransaction transaction;
    KeyRef ref;
    if (LONG error = Use(key, 0, ref)) return error;
    std::vector<std::string> names;
    if (!registry::SplitKeyPath(subKey, names)) return ERROR_BAD_PATHNAME;
    // An empty path on a root would name the root itself and is refused; on an opened key it
    // deletes that key.
    if (names.empty() && ref.isRoot) return ERROR_ACCESS_DENIED;
    KeyId id = 0;
    REGSAM rights = 0;
    if (!registry::FindKey(ref.id, names, id, rights)) return ERROR_FILE_NOT_FOUND;
    // DELETE is checked on the target key's stored rights, not on the handle's access.
    if (!(rights & DELETE_RIGHT)) return ERROR_ACCESS_DENIED;
    const bool subKeys = registry::HasSubKeys(id);
    // With an NT profile a key with subkeys is refused; otherwise its whole tree is deleted with
    // it.
    if (IsNtProfile() && subKeys) return ERROR_ACCESS_DENIED;
    registry::DeleteKeyTree(id, subKeys);
    transaction.Commit();
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* keyClass,
                  DWORD* classSize, FILETIME* lastWriteTime) {
  return Guarded(ERROR_CANTREAD, [&]() -> LONG {
    KeyRef ref;
    if (LONG error = Use(key, KEY_ENUMERATE_SUB_KEYS, ref, Existence::ShownByRow)) return error;
    std::string subKey;
    // An index past the last subkey gives ERROR_NO_MORE_ITEMS, which ends an enumeration counting
    // up from 0.
    if (!registry::SubKeyAt(ref.id, index, subKey)) return Missing(ref, ERROR_NO_MORE_ITEMS);
    if (LONG error = CopyName(subKey, name, nameSize)) return error;
    ClearClassAndTime(keyClass, classSize, lastWriteTime);
    return ERROR_SUCCESS;
  });
}

LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, DWORD* type,
                  BYTE* data, DWORD* dataSize) {
  return Guarded(ERROR_CANTREAD, [&]() -> LONG {
    KeyRef ref;
    if (LONG error = Use(key, KEY_QUERY_VALUE, ref, Existence::ShownByRow)) return error;
    registry::Value value;
    if (!registry::ValueAt(ref.id, index, value)) return Missing(ref, ERROR_NO_MORE_ITEMS);
    // The name is copied first: a short name buffer returns before the type or data is touched.
    if (LONG error = CopyName(value.name, name, nameSize)) return error;
    if (type) *type = value.type;
    return CopyData(value.data, data, dataSize);
  });
}

LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD*, DWORD* subKeys,
                     DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                     DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptor,
                     FILETIME* lastWriteTime) {
  return Guarded(ERROR_CANTREAD, [&]() -> LONG {
    KeyRef ref;
    if (LONG error = Use(key, KEY_QUERY_VALUE, ref)) return error;
    // Value statistics are gathered only when one of their outputs is asked for.
    registry::KeyInfo info = registry::InfoOf(ref.id, values || maxValueNameLength || maxValueLength);
    if (subKeys) *subKeys = info.subKeys;
    if (maxSubKeyLength) *maxSubKeyLength = info.maxSubKeyLength;
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = info.values;
    if (maxValueNameLength) *maxValueNameLength = info.maxValueNameLength;
    if (maxValueLength) *maxValueLength = info.maxValueLength;
    if (securityDescriptor) *securityDescriptor = 0;
    ClearClassAndTime(keyClass, classSize, lastWriteTime);
    return ERROR_SUCCESS;
  });
}

bool SetRegistryKeyRights(HKEY root, const std::string& path, REGSAM rights) {
  KeyId id = registry::RootKeyId(root);
  std::vector<std::string> names;
  // Fails when the root is not predefined, the path is malformed or the key is absent.
  if (!id || !registry::SplitKeyPath(path, names) || !registry::FindKey(id, names, id)) return false;
  registry::SetKeyRights(id, rights);
  return true;
}

std::vector<RegistryAccessRequest> RegistryAccessRequests() {
  std::lock_guard<std::mutex> lock(requestsMutex);
  // A copy taken under the lock, oldest first.
  return {requests.begin(), requests.end()};
}

void ClearRegistryAccessRequests() {
  std::lock_guard<std::mutex> lock(requestsMutex);
  requests.clear();
}

std::string RootKeyName(HKEY root) {
  for (const auto& r : kRoots)
    if (r.root == root) return r.name;
  // Any handle that is not a predefined root gives an empty name.
  return "";
}

HKEY RootKeyOfName(const std::string& name) {
  for (const auto& r : kRoots)
    if (rtl::SameText(r.name, name) || rtl::SameText(r.shortName, name)) return r.root;
  return nullptr;
}

}  // namespace win
