// TRegistry: the class library's access to the registry over the Windows API. It
// keeps a root key (HKEY_CURRENT_USER at first), a current key with its path, and
// the lazy-write flag. OpenKey, CreateKey and KeyExists ask for KEY_ALL_ACCESS;
// OpenKeyReadOnly for KEY_READ. A key path is relative unless it begins with "\";
// a relative path is taken below the current key when one is open, else below the
// root. Reading a value of another type, or a failed read or write, raises
// ERegistryException.
#pragma once
#include "vcl/object.h"
#include "win/registry.h"

namespace vcl {

class TStrings;

RTL_DECLARE_EXCEPTION(ERegistryException, rtl::Exception);

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
  int NumSubKeys = 0, MaxSubKeyLen = 0, NumValues = 0, MaxValueLen = 0, MaxDataLen = 0;
  win::FILETIME FileTime{};
};

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  int DataSize = 0;
};

class TRegistry : public TObject {
  VCL_CLASS(TRegistry, TObject)
public:
  void Construct() override;
  void Destroy() override;  // closes the current key

  win::HKEY RootKey() const { return rootKey_; }
  void SetRootKey(win::HKEY value);  // closes the current key when the root changes
  win::HKEY CurrentKey() const { return currentKey_; }
  const AnsiString& CurrentPath() const { return currentPath_; }
  bool LazyWrite() const { return lazyWrite_; }
  void SetLazyWrite(bool value) { lazyWrite_ = value; }

  // Without lazy writing the key is flushed to disk before it is closed.
  void CloseKey();
  bool OpenKey(const AnsiString& key, bool canCreate);
  bool OpenKeyReadOnly(const AnsiString& key);
  bool CreateKey(const AnsiString& key);  // raises "Failed to create key %s" on failure
  bool DeleteKey(const AnsiString& key);  // the key alone, as the system deletes it
  bool KeyExists(const AnsiString& key);
  bool HasSubKeys();
  void GetKeyNames(TStrings* strings);
  bool GetKeyInfo(TRegKeyInfo& info);

  bool ValueExists(const AnsiString& name);
  bool DeleteValue(const AnsiString& name);
  void GetValueNames(TStrings* strings);
  bool GetDataInfo(const AnsiString& name, TRegDataInfo& info);
  int GetDataSize(const AnsiString& name);  // -1 when the value does not exist
  TRegDataType GetDataType(const AnsiString& name);

  AnsiString ReadString(const AnsiString& name);  // "" when the value does not exist
  void WriteString(const AnsiString& name, const AnsiString& value);
  int ReadInteger(const AnsiString& name);
  void WriteInteger(const AnsiString& name, int value);
  // The size read; 0 when the value does not exist.
  int ReadBinaryData(const AnsiString& name, void* buffer, int bufferSize);
  void WriteBinaryData(const AnsiString& name, const void* buffer, int bufferSize);
  double ReadFloat(const AnsiString& name);  // an 8-byte binary value
  void WriteFloat(const AnsiString& name, double value);

  static bool IsRelative(const AnsiString& key) { return key.empty() || key[0] != '\\'; }
  // The path without its leading "\" and whether it was relative.
  static AnsiString SplitKey(const AnsiString& key, bool& relative);

protected:
  // The current key becomes value (the previous one closed), with its path.
  void ChangeKey(win::HKEY value, const AnsiString& path);
  // The key a path is taken below: the current key for a relative path, else the root.
  win::HKEY GetBaseKey(bool relative) const;
  // The key opened with access, or null; with create a missing key is created with
  // access (an empty path is only ever opened).
  win::HKEY OpenKeyAccess(const AnsiString& key, win::REGSAM access, bool create) const;
  // OpenKeyAccess, then the opened key becomes the current key, its path taken below
  // the current path when key is relative.
  bool OpenCurrentKey(const AnsiString& key, win::REGSAM access, bool create);
  // The key opened with KEY_ALL_ACCESS, or null.
  win::HKEY GetKey(const AnsiString& key) const { return OpenKeyAccess(key, win::KEY_ALL_ACCESS, false); }
  // Replaces the current key handle without closing the previous one.
  void SetCurrentKey(win::HKEY value) { currentKey_ = value; }

private:
  // The count of the current key's subkeys and the longest name among them.
  bool SubKeyInfo(win::DWORD& count, win::DWORD& maxLength);
  int GetData(const AnsiString& name, void* buffer, int bufferSize, TRegDataType& type);
  void PutData(const AnsiString& name, const void* buffer, int bufferSize, TRegDataType type);
  [[noreturn]] static void ReadError(const AnsiString& name);

  win::HKEY rootKey_ = nullptr;
  win::HKEY currentKey_ = nullptr;
  AnsiString currentPath_;
  bool lazyWrite_ = false;
};

}  // namespace vcl
