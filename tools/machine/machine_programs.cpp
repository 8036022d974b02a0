/*
 * Reads the machine's uninstall list from the registry, keeping only entries that have both a
 * display name and an uninstall command, and then either prints them or runs the command of the
 * entry matching a name. Products() reads the registry again on each call, so each command sees
 * the list as it is at that moment.
 */
#include "tools/machine/machine_programs.h"

#include "rtl/strings.h"
#include "tools/machine/machine_commands.h"
#include "win/machine.h"
#include "win/registry.h"

namespace machine_tool {

namespace {

constexpr const char* kUninstallList = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct Product {
  std::string displayName, uninstallString;
};

// The first query gets only the type and byte size; a missing value or a non-string value gives
// "". The second query fills a buffer of that size. The result is cut at the first NUL because the
// stored size counts the terminator.
std::string ReadText(win::HKEY key, const char* name) {
  win::DWORD type = 0, size = 0;
  if (win::RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) != win::ERROR_SUCCESS ||
      (type != win::REG_SZ && type != win::REG_EXPAND_SZ))
    return "";
  std::string text(size, '\0');
  if (win::RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<win::BYTE*>(text.data()), &size) !=
      win::ERROR_SUCCESS)
    return "";
  return text.substr(0, text.find('\0'));
}

// The products in the list's order (its subkeys sort by name).
std::vector<Product> Products() {
  win::CurrentMachine();  // refuses a root without machine.ini, as every command does
  std::vector<Product> products;
  win::HKEY list = nullptr;
  if (win::RegOpenKeyEx(win::HKEY_LOCAL_MACHINE, kUninstallList, 0, win::KEY_READ, &list) != win::ERROR_SUCCESS)
    return products;
  char name[16384];
  for (win::DWORD i = 0;; ++i) {
    // The size is reset on each pass because RegEnumKeyEx overwrites it with the length of the
    // name it returned. Any failure, including the end of the list, ends the loop.
    win::DWORD size = sizeof name;
    if (win::RegEnumKeyEx(list, i, name, &size, nullptr, nullptr, nullptr, nullptr) != win::ERROR_SUCCESS) break;
    win::HKEY key = nullptr;
    if (win::RegOpenKeyEx(list, std::string(name, size).c_str(), 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
      continue;
    Product product{ReadText(key, "DisplayName"), ReadText(key, "UninstallString")};
    win::RegCloseKey(key);
    // An entry without either value is dropped, so listing and uninstalling only see products that
    // have a command to run.
    if (!product.displayName.empty() && !product.uninstallString.empty()) products.push_back(product);
  }
  win::RegCloseKey(list);
  return products;
}

}  // namespace

int ListPrograms(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1) return Mistake(err, "programs takes no arguments");
  for (const Product& p : Products()) out << p.displayName << '\t' << p.uninstallString << '\n';
  return 0;
}

int UninstallProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) return Mistake(err, "uninstall takes one product name");
  for (const Product& p : Products()) {
    // The first product whose display name matches wins. Its uninstall string is passed twice:
    // once as the line to run and once as the text that names it.
    if (!rtl::AnsiSameText(p.displayName, args[1])) continue;
    return RunAndWait(p.uninstallString, p.uninstallString, out, err);
  }
  err << "machine: no program \"" << args[1] << "\" in Add/Remove Programs (machine programs lists them)\n";
  return 1;
}

}  // namespace machine_tool
