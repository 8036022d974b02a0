// TvornRegistry: the class library's registry class asking for as little access as
// will do, so that HKEY_LOCAL_MACHINE works for as many users as the system allows:
// existing keys are opened for reading and writing only, full access is asked for
// only to create a key, and existence is tested with read access alone; a key that
// is only read is opened with the inherited OpenKeyReadOnly (KEY_READ). It also
// deletes whole key trees.
#pragma once
#include "vcl/registry.h"

namespace support {

using rtl::AnsiString;

// False when key begins with "\".
bool IsRelativeKey(const AnsiString& key);

class TvornRegistry : public vcl::TRegistry {
  VCL_CLASS(TvornRegistry, vcl::TRegistry)
public:
  // Opens an existing key with KEY_READ | KEY_WRITE; with canCreate a missing key is
  // created with KEY_ALL_ACCESS. Replaces the inherited OpenKey.
  bool OpenKey(const AnsiString& key, bool canCreate);
  bool KeyExistsReadOnly(const AnsiString& key);
  win::HKEY GetKeyHandle(const AnsiString& key);          // KEY_ALL_ACCESS, or null
  win::HKEY GetKeyHandleReadOnly(const AnsiString& key);  // KEY_READ, or null
  // Deletes the key's subkeys depth first, then the key; true when the key itself was
  // deleted. An empty path (or "\") names a root, which is never deleted: false.
  bool DeleteKeyTree(const AnsiString& key);
};

}  // namespace support
