/*
 * Writes a registry key and everything below it as REGEDIT4 text. ExportRegistryKey opens the key
 * with RegOpenKeyEx, so the key's rights decide whether it can be read, and finds its store id.
 * Export then writes each section and recurses, carrying the handle and the store id down together
 * while one DbSnapshot is held.
 */
#include "win/registry_export.h"

#include <cstdio>
#include <vector>

#include "win/machine_db.h"
#include "win/registry.h"
#include "win/registry_store.h"

namespace win {

namespace {

std::string Quoted(const std::string& text) {
  std::string result = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') result += '\\';
    result += c;
  }
  return result + "\"";
}

// Bytes 0x01 0xFF give 01,ff; byte holds a comma, two digits and the NUL.
std::string Hex(const std::string& data) {
  std::string result;
  char byte[4];
  for (size_t i = 0; i < data.size(); ++i) {
    std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", static_cast<unsigned char>(data[i]));
    result += byte;
  }
  return result;
}

std::string ValueText(DWORD type, const std::string& data) {
  // Quoted only when the first NUL is the last byte; empty data or data with an inner NUL falls
  // through to hex(1).
  if (type == REG_SZ && !data.empty() && data.find('\0') == data.size() - 1)
    return Quoted(data.substr(0, data.size() - 1));
  if (type == REG_DWORD && data.size() == 4) {
    char text[16];
    // Little-endian: bytes 01 02 00 00 give dword:00000201.
    DWORD value = static_cast<unsigned char>(data[0]) | static_cast<unsigned char>(data[1]) << 8 |
                  static_cast<unsigned char>(data[2]) << 16 | static_cast<DWORD>(static_cast<unsigned char>(data[3])) << 24;
    std::snprintf(text, sizeof text, "dword:%08x", value);
    return text;
  }
  if (type == REG_BINARY) return "hex:" + Hex(data);
  return "hex(" + std::to_string(type) + "):" + Hex(data);
}

// A key read with one query for its values and one for its subkeys, its values
// written as they are read; a subkey that cannot be opened for reading is left out.
void Export(HKEY key, registry::KeyId id, const std::string& path, std::ostream& out) {
  out << "[" << path << "]\r\n";
  registry::EachValue(id, [&](const registry::Value& value) {
    out << (value.name.empty() ? "@" : Quoted(value.name)) << "=" << ValueText(value.type, value.data) << "\r\n";
  });
  out << "\r\n";
  for (const auto& [subKey, childId] : registry::SubKeysOf(id)) {
    HKEY child = nullptr;
    // Each subkey is opened by name relative to its parent's handle; one that fails to open is
    // skipped along with its whole subtree.
    if (RegOpenKeyEx(key, subKey.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
    Export(child, childId, path + "\\" + subKey, out);
    RegCloseKey(child);
  }
}

}  // namespace

bool ExportRegistryKey(const std::string& key, std::ostream& out) {
  DbSnapshot snapshot;  // the key as it is at one moment
  size_t slash = key.find('\\');
  HKEY root = RootKeyOfName(key.substr(0, slash));
  if (!root) return false;
  std::string path = slash == std::string::npos ? "" : key.substr(slash + 1);
  while (!path.empty() && path.back() == '\\') path.pop_back();
  HKEY opened = nullptr;
  if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  registry::KeyId id = registry::RootKeyId(root);
  std::vector<std::string> names;
  if (!registry::SplitKeyPath(path, names) || !registry::FindKey(id, names, id)) {
    RegCloseKey(opened);
    return false;
  }
  // The header is written only once the key has opened and been found, so a failure leaves out
  // untouched.
  out << "REGEDIT4\r\n\r\n";
  // The section name uses the root's full name: "HKLM\Software" becomes
  // [HKEY_LOCAL_MACHINE\Software].
  Export(opened, id, RootKeyName(root) + (path.empty() ? "" : "\\" + path), out);
  RegCloseKey(opened);
  return true;
}

}  // namespace win
