#include "win/libraries.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <mutex>

#include "rtl/strings.h"
#include "win/last_error.h"
#include "win/machine.h"
#include "win/paths.h"

namespace win {

namespace {

struct LoadedModule {
  std::string key;        // the built-in's file name, or the host path of a shared object
  std::string fileName;   // upper-case file name, as the fault switches name it
  void* host = nullptr;   // dlopen handle of a shared object; nullptr for a built-in
  int references = 0;
};

struct Libraries {
  // Recursive: a shared object's initialisers may load libraries themselves.
  std::recursive_mutex mutex;
  std::map<std::string, std::vector<BuiltInExport>> builtIns;  // by upper-case file name
  std::map<uintptr_t, LoadedModule> loaded;                    // by handle value
  uintptr_t nextHandle = 0x10000000;  // handles are never reused
};

Libraries* libraries = nullptr;

// The name as LoadLibrary looks for it: ".DLL" added when its file name has no
// extension, a final "." (which stands for none) removed.
std::string WithExtension(const std::string& name) {
  size_t lastPart = LastSeparatorOf(name, "\\/:");
  size_t start = lastPart == std::string::npos ? 0 : lastPart + 1;
  if (name.size() > start && name.back() == '.') return name.substr(0, name.size() - 1);
  if (name.find('.', start) == std::string::npos) return name + ".DLL";
  return name;
}

// The upper-case file name of a module name, as built-ins and fault switches are named.
std::string ModuleFileName(const std::string& name) {
  std::string full = WithExtension(name);
  size_t lastPart = LastSeparatorOf(full, "\\/:");
  return rtl::AnsiUpperCase(lastPart == std::string::npos ? full : full.substr(lastPart + 1));
}

bool Failing(const std::string& service) { return CurrentMachine().Failing(service); }

// The shared object a module name names, by the search of LoadLibrary.
bool FindHostModule(const std::string& name, HostPath& found) {
  std::string file = WithExtension(name);
  std::vector<std::string> dirs{""};
  if (name.find_first_of("\\/:") == std::string::npos) {
    const Folders& f = CurrentMachine().GetProfile().folders;
    dirs = {"", f.system + "\\", f.windows + "\\"};
  }
  for (const std::string& dir : dirs) {
    struct stat st;
    if (ResolvePath(dir + file, found) && found.exists && !found.leavesDrive && ::stat(found.host.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode))
      return true;
  }
  return false;
}

HMODULE Handle(uintptr_t value) { return reinterpret_cast<HMODULE>(value); }

// The handle of the module loaded under key, counted once more; nullptr when none is.
HMODULE Reference(const std::string& key) {
  for (auto& [handle, module] : libraries->loaded)
    if (module.key == key) {
      ++module.references;
      return Handle(handle);
    }
  return nullptr;
}

HMODULE Add(LoadedModule module) {
  module.references = 1;
  uintptr_t handle = libraries->nextHandle;
  libraries->nextHandle += 0x10000;
  libraries->loaded.emplace(handle, std::move(module));
  return Handle(handle);
}

void Release(const LoadedModule& module) {
  if (module.host) ::dlclose(module.host);
}

}  // namespace

void StartLibraries() { libraries = new Libraries(); }

void StopLibraries() {
  for (const auto& [handle, module] : libraries->loaded) Release(module);
  delete libraries;
  libraries = nullptr;
}

void RegisterBuiltInModule(const std::string& fileName, std::vector<BuiltInExport> exports) {
  std::lock_guard<std::recursive_mutex> lock(libraries->mutex);
  libraries->builtIns[ModuleFileName(fileName)] = std::move(exports);
}

void UnregisterBuiltInModule(const std::string& fileName) {
  std::lock_guard<std::recursive_mutex> lock(libraries->mutex);
  std::string name = ModuleFileName(fileName);
  libraries->builtIns.erase(name);
  std::erase_if(libraries->loaded, [&](const auto& entry) { return !entry.second.host && entry.second.key == name; });
}

HMODULE LoadLibrary(const char* fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::recursive_mutex> lock(libraries->mutex);
  std::string name = ModuleFileName(fileName);
  if (!*fileName || Failing("MissingModule." + name)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (libraries->builtIns.count(name)) {
    if (HMODULE handle = Reference(name)) return handle;
    return Add({name, name});
  }
  HostPath path;
  if (!FindHostModule(fileName, path)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (HMODULE handle = Reference(path.host)) return handle;
  void* host = ::dlopen(path.host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!host) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  return Add({path.host, name, host});
}

BOOL FreeLibrary(HMODULE module) {
  std::lock_guard<std::recursive_mutex> lock(libraries->mutex);
  auto it = libraries->loaded.find(reinterpret_cast<uintptr_t>(module));
  if (it == libraries->loaded.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--it->second.references == 0) {
    Release(it->second);
    libraries->loaded.erase(it);
  }
  return TRUE;
}

std::string ModuleFileNameOf(HMODULE module) {
  std::lock_guard<std::recursive_mutex> lock(libraries->mutex);
  auto it = libraries->loaded.find(reinterpret_cast<uintptr_t>(module));
  return it == libraries->loaded.end() ? "" : it->second.fileName;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
  std::lock_guard<std::recursive_mutex> lock(libraries->mutex);
  auto it = libraries->loaded.find(reinterpret_cast<uintptr_t>(module));
  if (it == libraries->loaded.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const LoadedModule& loaded = it->second;
  bool byOrdinal = IS_INTRESOURCE(procName);
  WORD ordinal = static_cast<WORD>(reinterpret_cast<uintptr_t>(procName));
  std::string exportName = byOrdinal ? '#' + std::to_string(ordinal) : std::string(procName);
  FARPROC function = nullptr;
  if (!Failing("MissingExport." + loaded.fileName + "." + exportName)) {
    if (loaded.host) {
      if (!byOrdinal) function = reinterpret_cast<FARPROC>(::dlsym(loaded.host, procName));
    } else {
      for (const BuiltInExport& e : libraries->builtIns.at(loaded.key))
        if (byOrdinal ? ordinal != 0 && e.ordinal == ordinal : e.name && std::strcmp(e.name, procName) == 0) {
          function = e.function;
          break;
        }
    }
  }
  if (!function) SetLastError(ERROR_PROC_NOT_FOUND);
  return function;
}

}  // namespace win
