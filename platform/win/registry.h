// Windows' registry API on the emulated machine. The keys and values live in the
// machine database (win/registry_store.h); every change is its own transaction, so
// several processes share the registry and a killed process loses nothing a call
// reported as written. Names are compared without case (following the machine's
// code page) and keep the case they were created with; subkeys enumerate in sorted
// order, values in the order they were created. Results are Windows error codes.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

namespace win {

using HKEY = HANDLE;
using REGSAM = DWORD;

// A predefined root key: a constant expression (so that tables of roots need no
// start-up work) that converts to the HKEY it stands for where it is used.
struct PredefinedKey {
  uintptr_t value;
  operator HKEY() const { return reinterpret_cast<HKEY>(value); }
};

inline constexpr PredefinedKey HKEY_CLASSES_ROOT{0x80000000};
inline constexpr PredefinedKey HKEY_CURRENT_USER{0x80000001};
inline constexpr PredefinedKey HKEY_LOCAL_MACHINE{0x80000002};
inline constexpr PredefinedKey HKEY_USERS{0x80000003};
inline constexpr PredefinedKey HKEY_PERFORMANCE_DATA{0x80000004};
inline constexpr PredefinedKey HKEY_CURRENT_CONFIG{0x80000005};
inline constexpr PredefinedKey HKEY_DYN_DATA{0x80000006};

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM WRITE_DAC = 0x00040000;
constexpr REGSAM WRITE_OWNER = 0x00080000;
constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;
constexpr REGSAM GENERIC_ALL = 0x10000000;
constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// RegCreateKeyEx options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Error codes of the registry functions.
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADKEY = 1010;
constexpr LONG ERROR_KEY_DELETED = 1018;

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM desired, HKEY* result);
// Creates the missing keys of subKey; disposition (may be null) tells which happened.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options,
                    REGSAM desired, void* security, HKEY* result, DWORD* disposition);
LONG RegCloseKey(HKEY key);  // a root handle closes without effect
LONG RegFlushKey(HKEY key);  // forces everything written so far onto the disk
// A null or empty name is the key's default value.
LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* dataSize);
LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD dataSize);
LONG RegDeleteValue(HKEY key, const char* valueName);
// A Windows 95-family profile deletes the key with everything below it; an NT profile
// refuses a key that has subkeys (ERROR_ACCESS_DENIED).
LONG RegDeleteKey(HKEY key, const char* subKey);
// nameSize: the buffer's size in characters on entry, the name's length on return.
LONG RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved,
                  char* keyClass, DWORD* classSize, FILETIME* lastWriteTime);
LONG RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                  BYTE* data, DWORD* dataSize);
LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD* reserved, DWORD* subKeys,
                     DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                     DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptor,
                     FILETIME* lastWriteTime);

// The rights a key grants to those who open it (KEY_ALL_ACCESS unless set), so that
// tests can make a key readable but not writable, or not readable. False when the
// key does not exist.
bool SetRegistryKeyRights(HKEY root, const std::string& path, REGSAM rights);

// The access masks this process asked for when it opened or created keys, in order:
// the latest kKeptRegistryAccessRequests, so that a long run does not grow with them.
inline constexpr size_t kKeptRegistryAccessRequests = 1000;
struct RegistryAccessRequest {
  std::string path;  // root name and the key's path, e.g. "HKEY_LOCAL_MACHINE\Software"
  REGSAM desired;
};
std::vector<RegistryAccessRequest> RegistryAccessRequests();
void ClearRegistryAccessRequests();

// The name of a root ("HKEY_LOCAL_MACHINE"), or empty for another handle.
std::string RootKeyName(HKEY root);
// The root of a name, full ("HKEY_LOCAL_MACHINE") or short ("HKLM"), or null.
HKEY RootKeyOfName(const std::string& name);

// The keys and values a new machine's profile has: the shell folders, the program
// folders and the version keys, matching the profile's folders.
void WriteProfileRegistry();

}  // namespace win
