/*
 * Implements TRegistry over the Windows registry API: a root key plus one open current key handle,
 * which every value method (enumeration, queries, reads, writes) acts on. Key methods resolve a
 * path through SplitKey and GetBaseKey and open or create it through OpenKeyAccess. OpenCurrentKey
 * then hands the handle to ChangeKey, which closes the previous handle first. Reads take size and
 * type from GetDataInfo and bytes from GetData, and writes go through PutData; the two helpers in
 * the anonymous namespace map between system type codes and TRegDataType. Failed value reads and
 * writes raise ERegistryException, while most key operations report failure by return value,
 * CreateKey excepted.
 */
#include "vcl/registry.h"

#include <cstring>
#include <string>

#include "vcl/string_list.h"

namespace vcl {

using namespace win;

namespace {

// Any other system type, such as REG_QWORD or REG_MULTI_SZ, becomes rdUnknown, which
// ReadBinaryData still accepts.
TRegDataType DataTypeToRegData(DWORD type) {
  switch (type) {
    case REG_SZ: return rdString;
    case REG_EXPAND_SZ: return rdExpandString;
    case REG_DWORD: return rdInteger;
    case REG_BINARY: return rdBinary;
    default: return rdUnknown;
  }
}

// rdUnknown maps to REG_NONE, so PutData with it stores a typeless value.
DWORD RegDataToDataType(TRegDataType type) {
  switch (type) {
    case rdString: return REG_SZ;
    case rdExpandString: return REG_EXPAND_SZ;
    case rdInteger: return REG_DWORD;
    case rdBinary: return REG_BINARY;
    default: return REG_NONE;
  }
}

}  // namespace

VCL_CLASS_IMPLEMENT(TRegistry);

void TRegistry::Construct() {
  inherited::Construct();
  // Lazy writing starts on, so CloseKey does not flush until SetLazyWrite(false).
  rootKey_ = HKEY_CURRENT_USER;
  lazyWrite_ = true;
}

void TRegistry::Destroy() {
  CloseKey();
  inherited::Destroy();
}

void TRegistry::SetRootKey(HKEY value) {
  // Setting the same root keeps the open key; a different root closes it, since its path was taken
  // below the old root.
  if (rootKey_ == value) return;
  rootKey_ = value;
  CloseKey();
}

void TRegistry::CloseKey() {
  if (!currentKey_) return;
  // The flush must come before RegCloseKey, as the handle is invalid afterwards.
  if (!lazyWrite_) RegFlushKey(currentKey_);
  RegCloseKey(currentKey_);
  currentKey_ = nullptr;
  // Clearing the path with the handle keeps CurrentPath empty whenever no key is open.
  currentPath_.clear();
}

void TRegistry::ChangeKey(HKEY value, const AnsiString& path) {
  // The old handle is closed first, with its flush rule, so value must not be the current handle
  // itself.
  CloseKey();
  currentKey_ = value;
  currentPath_ = path;
}

HKEY TRegistry::GetBaseKey(bool relative) const {
  // With no key open even a relative path is taken below the root; an absolute path always is.
  return currentKey_ && relative ? currentKey_ : rootKey_;
}

AnsiString TRegistry::SplitKey(const AnsiString& key, bool& relative) {
  // Example: "\Software\X" gives "Software\X" with relative false; "Software" is returned as is
  // with relative true; "" counts as relative.
  relative = IsRelative(key);
  return relative ? key : key.substr(1);
}

HKEY TRegistry::OpenKeyAccess(const AnsiString& key, REGSAM access, bool create) const {
  bool relative = false;
  AnsiString path = SplitKey(key, relative);
  HKEY opened = nullptr;
  // An empty path is only opened, which gives a new handle to the base key itself. Return codes
  // are ignored: failure shows only as opened staying null.
  if (create && !path.empty())
    RegCreateKeyEx(GetBaseKey(relative), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                   &opened, nullptr);
  else
    RegOpenKeyEx(GetBaseKey(relative), path.c_str(), 0, access, &opened);
  return opened;
}

bool TRegistry::OpenCurrentKey(const AnsiString& key, REGSAM access, bool create) {
  HKEY opened = OpenKeyAccess(key, access, create);
  if (!opened) return false;
  bool relative = false;
  AnsiString path = SplitKey(key, relative);
  // SplitKey runs again because OpenKeyAccess does not return the path. Example: with "Software"
  // open, "X" gives "Software\X"; "\Y" gives "Y".
  ChangeKey(opened, currentKey_ && relative ? currentPath_ + "\\" + path : path);
  return true;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) { return OpenCurrentKey(key, KEY_ALL_ACCESS, canCreate); }

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) { return OpenCurrentKey(key, KEY_READ, false); }

bool TRegistry::CreateKey(const AnsiString& key) {
  HKEY created = OpenKeyAccess(key, KEY_ALL_ACCESS, true);
  // The handle only proves the key exists and is closed at once; the current key is unchanged.
  if (!created) throw ERegistryException("Failed to create key " + key);
  RegCloseKey(created);
  return true;
}

bool TRegistry::DeleteKey(const AnsiString& key) {
  bool relative = false;
  AnsiString path = SplitKey(key, relative);
  return RegDeleteKey(GetBaseKey(relative), path.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::KeyExists(const AnsiString& key) {
  // Full access is requested, so a key that exists but refuses KEY_ALL_ACCESS reports false.
  HKEY opened = GetKey(key);
  if (opened) RegCloseKey(opened);
  return opened != nullptr;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& info) {
  // Reset first so a failed query leaves zeros rather than the caller's old values.
  info = TRegKeyInfo();
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxData = 0;
  if (RegQueryInfoKey(currentKey_, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values,
                      &maxValueName, &maxData, nullptr, &info.FileTime) != ERROR_SUCCESS)
    return false;
  info.NumSubKeys = static_cast<int>(subKeys);
  info.MaxSubKeyLen = static_cast<int>(maxSubKey);
  info.NumValues = static_cast<int>(values);
  info.MaxValueLen = static_cast<int>(maxValueName);
  info.MaxDataLen = static_cast<int>(maxData);
  return true;
}

bool TRegistry::SubKeyInfo(DWORD& count, DWORD& maxLength) {
  // Asked for no value's length: the values need no pass.
  return RegQueryInfoKey(currentKey_, nullptr, nullptr, nullptr, &count, &maxLength, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TRegistry::HasSubKeys() {
  DWORD count = 0, maxLength = 0;
  return SubKeyInfo(count, maxLength) && count > 0;
}

void TRegistry::GetKeyNames(TStrings* strings) {
  strings->Clear();
  DWORD count = 0, maxLength = 0;
  if (!SubKeyInfo(count, maxLength)) return;
  // The reported longest name excludes its terminating null, hence the extra character.
  std::string name(static_cast<size_t>(maxLength) + 1, '\0');
  for (DWORD i = 0; i < count; ++i) {
    // size is reset each pass because RegEnumKeyEx overwrites it with the name's length.
    DWORD size = static_cast<DWORD>(name.size());
    if (RegEnumKeyEx(currentKey_, i, name.data(), &size, nullptr, nullptr, nullptr,
                     nullptr) == ERROR_SUCCESS)
      strings->Add(name.substr(0, size));
  }
}

void TRegistry::GetValueNames(TStrings* strings) {
  strings->Clear();
  TRegKeyInfo info;
  if (!GetKeyInfo(info)) return;
  // The same scheme as GetKeyNames, sized by the longest value name from GetKeyInfo.
  std::string name(static_cast<size_t>(info.MaxValueLen) + 1, '\0');
  for (int i = 0; i < info.NumValues; ++i) {
    DWORD size = static_cast<DWORD>(name.size());
    if (RegEnumValue(currentKey_, static_cast<DWORD>(i), name.data(), &size, nullptr, nullptr, nullptr,
                     nullptr) == ERROR_SUCCESS)
      strings->Add(name.substr(0, size));
  }
}

bool TRegistry::ValueExists(const AnsiString& name) {
  TRegDataInfo info;
  // Only type and size are queried; the data itself is not read.
  return GetDataInfo(name, info);
}

bool TRegistry::DeleteValue(const AnsiString& name) {
  return RegDeleteValue(currentKey_, name.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::GetDataInfo(const AnsiString& name, TRegDataInfo& info) {
  info = TRegDataInfo();
  DWORD type = REG_NONE, size = 0;
  // No buffer is passed, so only type and byte size come back.
  if (RegQueryValueEx(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return false;
  info.RegData = DataTypeToRegData(type);
  info.DataSize = static_cast<int>(size);
  return true;
}

int TRegistry::GetDataSize(const AnsiString& name) {
  TRegDataInfo info;
  // -1 tells a missing value apart from one of zero bytes.
  return GetDataInfo(name, info) ? info.DataSize : -1;
}

TRegDataType TRegistry::GetDataType(const AnsiString& name) {
  TRegDataInfo info;
  return GetDataInfo(name, info) ? info.RegData : rdUnknown;
}

int TRegistry::GetData(const AnsiString& name, void* buffer, int bufferSize, TRegDataType& type) {
  // size goes in as the buffer's capacity and comes back as the bytes stored; a buffer too small
  // makes the query fail and raise.
  DWORD dataType = REG_NONE, size = static_cast<DWORD>(bufferSize);
  if (RegQueryValueEx(currentKey_, name.c_str(), nullptr, &dataType, static_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS)
    throw ERegistryException("Failed to get data for '" + name + "'");
  type = DataTypeToRegData(dataType);
  return static_cast<int>(size);
}

void TRegistry::PutData(const AnsiString& name, const void* buffer, int bufferSize, TRegDataType type) {
  if (RegSetValueEx(currentKey_, name.c_str(), 0, RegDataToDataType(type), static_cast<const BYTE*>(buffer),
                    static_cast<DWORD>(bufferSize)) != ERROR_SUCCESS)
    throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::ReadError(const AnsiString& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}

AnsiString TRegistry::ReadString(const AnsiString& name) {
  int size = GetDataSize(name);
  // A missing value and an empty one both give "" without any type check.
  if (size <= 0) return "";
  std::string data(static_cast<size_t>(size), '\0');
  TRegDataType type;
  GetData(name, data.data(), size, type);
  if (type != rdString && type != rdExpandString) ReadError(name);
  // Cut at the first null: "abc" written by WriteString is 4 bytes "abc\0" and reads back as 3
  // characters.
  return data.substr(0, data.find('\0'));
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  // The size counts the terminating null.
  PutData(name, value.c_str(), static_cast<int>(value.size() + 1), rdString);
}

int TRegistry::ReadInteger(const AnsiString& name) {
  int32_t value = 0;
  TRegDataType type;
  // A stored value larger than 4 bytes fails in GetData and raises; a 4-byte value of another type
  // raises through ReadError.
  GetData(name, &value, sizeof value, type);
  if (type != rdInteger) ReadError(name);
  return value;
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
  int32_t data = value;
  PutData(name, &data, sizeof data, rdInteger);
}

int TRegistry::ReadBinaryData(const AnsiString& name, void* buffer, int bufferSize) {
  TRegDataInfo info;
  if (!GetDataInfo(name, info)) return 0;
  // Data larger than bufferSize raises rather than being cut short.
  if ((info.RegData != rdBinary && info.RegData != rdUnknown) || info.DataSize > bufferSize) ReadError(name);
  TRegDataType type;
  return GetData(name, buffer, info.DataSize, type);
}

void TRegistry::WriteBinaryData(const AnsiString& name, const void* buffer, int bufferSize) {
  PutData(name, buffer, bufferSize, rdBinary);
}

double TRegistry::ReadFloat(const AnsiString& name) {
  double value = 0;
  TRegDataType type;
  int size = GetData(name, &value, sizeof value, type);
  // Only an 8-byte binary value passes; a 4-byte one fills half the double and raises.
  if (type != rdBinary || size != static_cast<int>(sizeof value)) ReadError(name);
  return value;
}

void TRegistry::WriteFloat(const AnsiString& name, double value) {
  // The double's raw bytes are stored, which ReadFloat reads back byte for byte.
  PutData(name, &value, sizeof value, rdBinary);
}

}  // namespace vcl
