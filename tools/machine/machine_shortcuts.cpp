/*
 * Decides by file extension whether a path is a shortcut, and opens it. For a .URL file, the
 * address in its InternetShortcut section is only reported. A .LNK file is loaded through the
 * shell-link COM object, and its target, stored arguments and working directory become one command
 * line, which is run and waited on.
 */
#include "tools/machine/machine_shortcuts.h"

#include "rtl/strings.h"
#include "tools/machine/machine_commands.h"
#include "win/last_error.h"
#include "win/ole.h"
#include "win/profile_api.h"
#include "win/shell_link.h"

namespace machine_tool {

namespace {

// Searches back for '.', '\\' or ':' so that a dot in a folder name is not taken as the extension.
// For example, "C:\\a.b\\file" stops at '\\' and gives "", while "x.lnk" gives ".LNK".
std::string UpperExtension(const std::string& path) {
  const size_t dot = path.find_last_of(".\\:");
  return dot == std::string::npos || path[dot] != '.' ? "" : rtl::UpperCase(path.substr(dot));
}

int OpenInternetShortcut(const std::string& path, std::ostream& err) {
  char url[2048];
  // A missing URL key leaves the empty default in the buffer, which is then reported as "no
  // address".
  win::GetPrivateProfileString("InternetShortcut", "URL", "", url, sizeof url, path.c_str());
  err << "machine: " << path << " is an internet shortcut to " << (*url ? url : "no address")
      << "; the machine has no web browser to open it\n";
  return 1;
}

int OpenLink(const std::string& path, const std::vector<std::string>& arguments, std::ostream& out,
             std::ostream& err) {
  win::IShellLinkA* link = nullptr;
  win::HRESULT result = win::CoCreateInstance(win::CLSID_ShellLink, nullptr, win::CLSCTX_INPROC_SERVER,
                                              win::IID_IShellLinkA, reinterpret_cast<void**>(&link));
  win::IPersistFile* file = nullptr;
  // Each step runs only if every earlier one succeeded, so result ends up holding the first
  // failure.
  if (!win::Failed(result)) result = link->QueryInterface(win::IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (!win::Failed(result)) {
    // The first call measures the wide length including the terminator, so the string ends in a
    // NUL that Load reads through c_str.
    std::u16string name(win::MultiByteToWideChar(win::CP_ACP, 0, path.c_str(), -1, nullptr, 0), u'\0');
    win::MultiByteToWideChar(win::CP_ACP, 0, path.c_str(), -1, name.data(), static_cast<int>(name.size()));
    result = file->Load(name.c_str(), 0);
    file->Release();
  }
  char target[win::MAX_PATH] = "", linkArguments[4096] = "", directory[win::MAX_PATH] = "";
  if (!win::Failed(result)) {
    link->GetPath(target, sizeof target, nullptr, 0);
    link->GetArguments(linkArguments, sizeof linkArguments);
    link->GetWorkingDirectory(directory, sizeof directory);
  }
  if (link) link->Release();
  if (win::Failed(result)) {
    err << "machine: cannot open the shortcut " << path << ": "
        << (result == win::E_FAIL ? "it is no shell link" : win::ComErrorMessage(result)) << "\n";
    return 127;
  }
  // The target goes through WindowsCommandLine. The link's stored arguments are appended as they
  // are, and the caller's arguments follow, also through WindowsCommandLine. An empty working
  // directory is passed as nullptr.
  std::string line = WindowsCommandLine({target});
  if (*linkArguments) line += std::string(" ") + linkArguments;
  if (!arguments.empty()) line += " " + WindowsCommandLine(arguments);
  return RunAndWait(line, path + " (a shortcut to " + target + ")", out, err, *directory ? directory : nullptr);
}

}  // namespace

bool IsShortcut(const std::string& path) {
  const std::string extension = UpperExtension(path);
  return extension == ".LNK" || extension == ".URL";
}

int OpenShortcut(const std::string& path, const std::vector<std::string>& arguments, std::ostream& out,
                 std::ostream& err) {
  if (UpperExtension(path) == ".URL") return OpenInternetShortcut(path, err);
  return OpenLink(path, arguments, out, err);
}

}  // namespace machine_tool
