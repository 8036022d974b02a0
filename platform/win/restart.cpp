#include "win/restart.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "rtl/strings.h"
#include "win/batch.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/machine.h"
#include "win/machine_db.h"
#include "win/paths.h"
#include "win/registry.h"
#include "win/registry_store.h"

namespace win {

namespace {

constexpr DWORD kShutdownPrivilege = 19;
const char* const kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char* const kPendingValue = "PendingFileRenameOperations";
const char* const kRunOnce = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const char* const kNtPrefix = "\\??\\";

struct Token : HandleObject {};

bool shutdownPrivilegeEnabled = false;  // of this process's token

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool IsNt() { return CurrentMachine().GetProfile().platformId == VER_PLATFORM_WIN32_NT; }
bool Failing(const char* call) { return CurrentMachine().Failing(call); }

std::vector<std::string> SplitMultiString(std::string data) {
  if (!data.empty() && data.back() == '\0') data.pop_back();  // the list's terminator
  std::vector<std::string> items;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\0', start);
    if (end == std::string::npos) end = data.size();
    items.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

std::string StripPrefix(const std::string& path) {
  return path.compare(0, 4, kNtPrefix) == 0 ? path.substr(4) : path;
}

std::string FullPath(const char* path) {
  std::string full;
  return NormalizePath(path, full) ? full : std::string();
}

// Deletes a file or an empty directory at boot, whatever its attributes. One already
// gone (or its folder) is done: the user may have removed it, or an interrupted boot
// deleted it before it could count the operation.
bool DeleteEntry(const std::string& path) {
  DWORD attributes = GetFileAttributes(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
  SetFileAttributes(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? RemoveDirectory(path.c_str()) : DeleteFile(path.c_str());
}

// Writes one operation's outcome as it happens; counts the failures.
void Report(std::ostream& out, const std::string& what, bool done, int& failures) {
  out << what << (done ? "" : ": " + SysErrorMessage(GetLastError())) << std::endl;
  if (!done) ++failures;
}

// The operations of one stage of the boot (WININIT.INI's text, the pending operations'
// list) are kept in the database with the number applied so far until all are, so that
// a boot interrupted and run again goes on where it stopped, repeating at most the one
// operation it was cut in (whose source is then gone, which keeps its target).
bool StagedOperations(const char* stage, std::string& operations, int64_t& done) {
  DbStatement q("SELECT operations, done FROM boot_progress WHERE stage = ?");
  q.Bind(1, std::string(stage));
  if (!q.Step()) return false;
  operations = q.Text(0);
  done = q.Int(1);
  return true;
}

void StageOperations(const char* stage, const std::string& operations) {
  DbStatement("INSERT INTO boot_progress(stage, operations, done) VALUES(?, ?, 0)")
      .Bind(1, std::string(stage))
      .BindBlob(2, operations.data(), operations.size())
      .Run();
}

void MarkApplied(const char* stage, int64_t done) {
  DbStatement("UPDATE boot_progress SET done = ? WHERE stage = ?").Bind(1, done).Bind(2, std::string(stage)).Run();
}

void Unstage(const char* stage) {
  DbStatement("DELETE FROM boot_progress WHERE stage = ?").Bind(1, std::string(stage)).Run();
}

// A move at boot replaces its target, whatever its attributes; a source that is gone
// (a move already made) leaves the target as it is.
bool MoveAtBoot(const std::string& source, const std::string& target, DWORD flags) {
  if (GetFileAttributes(source.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  // A file is replaced, not deleted first, so that the target keeps its long name.
  DWORD targetAttributes = GetFileAttributes(target.c_str());
  if ((flags & MOVEFILE_REPLACE_EXISTING) && targetAttributes != INVALID_FILE_ATTRIBUTES) {
    if (targetAttributes & FILE_ATTRIBUTE_DIRECTORY)
      DeleteEntry(target);
    else
      SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  return MoveFileEx(source.c_str(), target.c_str(), flags);
}

// The "target=source" lines of WININIT.INI's [rename] section.
std::vector<std::pair<std::string, std::string>> WininitRenames(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> renames;
  std::istringstream in(text);
  bool inRename = false;
  for (std::string line; std::getline(in, line);) {
    line = rtl::Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      inRename = rtl::SameText(line, "[rename]");
      continue;
    }
    size_t eq = line.find('=');
    if (inRename && eq != std::string::npos)
      renames.emplace_back(rtl::Trim(line.substr(0, eq)), rtl::Trim(line.substr(eq + 1)));
  }
  return renames;
}

void ApplyWininit(std::ostream& out, int& failures) {
  const char* const stage = "wininit";
  std::string windows = CurrentMachine().GetProfile().folders.windows;
  std::string ini = windows + "\\WININIT.INI", host, fileText, text;
  bool file = HostPathOf(ini, host) && ReadHostFile(host, fileText);
  int64_t done = 0;
  bool resumed = StagedOperations(stage, text, done);
  if (!resumed) {
    if (!file) return;
    text = fileText;
    StageOperations(stage, text);
  }
  // Once its operations are staged the file has served: it becomes WININIT.BAK.
  if (file && fileText == text &&
      !MoveFileEx(ini.c_str(), (windows + "\\WININIT.BAK").c_str(), MOVEFILE_REPLACE_EXISTING))
    Report(out, "WININIT.INI: rename to WININIT.BAK", false, failures);
  std::vector<std::pair<std::string, std::string>> renames = WininitRenames(text);
  for (size_t i = static_cast<size_t>(done); i < renames.size(); ++i) {
    const auto& [target, source] = renames[i];
    if (rtl::SameText(target, "NUL"))
      Report(out, "WININIT.INI: delete " + source, DeleteEntry(source), failures);
    else
      Report(out, "WININIT.INI: move " + source + " to " + target,
             MoveAtBoot(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED), failures);
    MarkApplied(stage, static_cast<int64_t>(i + 1));
  }
  Unstage(stage);
  // A WININIT.INI written after an interrupted boot comes next.
  if (resumed && file && fileText != text) ApplyWininit(out, failures);
}

// Takes the pending operations out of the registry into the boot's stage, in one
// transaction; false when there are none.
bool StagePendingOperations(const char* stage) {
  DbTransaction transaction;
  registry::KeyId key = registry::RootKeyId(HKEY_LOCAL_MACHINE);
  std::vector<std::string> names;
  registry::SplitKeyPath(kSessionManager, names);
  if (!registry::FindKey(key, names, key)) return false;
  registry::Value pending;
  if (!registry::FindValue(key, kPendingValue, pending)) return false;
  StageOperations(stage, pending.type == REG_MULTI_SZ ? pending.data : std::string());
  registry::DeleteValue(key, kPendingValue);
  transaction.Commit();
  return true;
}

void ApplyPendingOperations(std::ostream& out, int& failures) {
  const char* const stage = "pending";
  std::string data;
  int64_t done = 0;
  if (!StagedOperations(stage, data, done)) {
    if (!StagePendingOperations(stage)) return;
    StagedOperations(stage, data, done);
  }
  std::vector<std::string> items = SplitMultiString(data);
  for (size_t i = static_cast<size_t>(done) * 2; i + 1 < items.size(); i += 2) {
    std::string source = StripPrefix(items[i]), target = items[i + 1];
    if (target.empty()) {
      Report(out, "pending: delete " + source, DeleteEntry(source), failures);
    } else {
      bool replace = target[0] == '!';
      target = StripPrefix(replace ? target.substr(1) : target);
      Report(out, "pending: move " + source + " to " + target,
             MoveAtBoot(source, target, MOVEFILE_COPY_ALLOWED | (replace ? MOVEFILE_REPLACE_EXISTING : 0)),
             failures);
    }
    MarkApplied(stage, static_cast<int64_t>(i / 2 + 1));
  }
  // More may have been scheduled after an interrupted boot.
  Unstage(stage);
  if (StagePendingOperations(stage)) ApplyPendingOperations(out, failures);
}

struct RunOnceValue {
  std::string name;
  DWORD type = 0;
  std::string data;
};

bool ReadValue(HKEY key, RunOnceValue& value) {
  DWORD size = 0;
  if (RegQueryValueEx(key, value.name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS) return false;
  value.data.assign(size, '\0');
  if (RegQueryValueEx(key, value.name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value.data.data()), &size) !=
      ERROR_SUCCESS)
    return false;
  value.data.resize(size);
  return true;
}

// The values as they are at the start of the run.
std::vector<RunOnceValue> ReadRunOnceValues(HKEY key) {
  std::vector<RunOnceValue> values;
  char name[16384];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    RunOnceValue value;
    value.name.assign(name, size);
    if (ReadValue(key, value)) values.push_back(std::move(value));
  }
  return values;
}

// Whether the value still holds what it held at the start: one that an earlier
// program removed is not run, one it wrote again waits for the next boot.
bool Unchanged(HKEY key, const RunOnceValue& value) {
  RunOnceValue now;
  now.name = value.name;
  return ReadValue(key, now) && now.type == value.type && now.data == value.data;
}

// Each value present at the start, deleted before its command runs, as Windows
// does; a program that fails or is killed (exit status non-zero) is reported.
void RunOnceEntries(std::ostream& out, BootOutcome& outcome) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kRunOnce, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  for (const RunOnceValue& value : ReadRunOnceValues(key)) {
    if (!Unchanged(key, value)) continue;
    const std::string command = value.data.substr(0, value.data.find('\0'));
    RegDeleteValue(key, value.name.c_str());
    RegFlushKey(key);
    out << "RunOnce " << value.name << ": " << command << "\n";
    out.flush();
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ) continue;
    if (const DWORD status = RunCommand(command, out); status != 0) {
      out << "RunOnce " << value.name << ": ended with exit status " << status << std::endl;
      ++outcome.failedPrograms;
    }
  }
  RegCloseKey(key);
}

}  // namespace

BOOL ExitWindowsEx(UINT flags, DWORD) {
  if (Failing("ExitWindowsEx")) return Fail(ERROR_ACCESS_DENIED);
  if (!(flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF))) return TRUE;  // a logoff ends nothing here
  if (IsNt() && !shutdownPrivilegeEnabled) return Fail(ERROR_PRIVILEGE_NOT_HELD);
  DbStatement("INSERT OR REPLACE INTO reboot_request(id, flags) VALUES(1, ?)").Bind(1, int64_t{flags}).Run();
  return TRUE;
}

BOOL OpenProcessToken(HANDLE, DWORD, HANDLE* token) {
  if (!IsNt()) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
  if (Failing("OpenProcessToken")) return Fail(ERROR_ACCESS_DENIED);
  if (!token) return Fail(ERROR_INVALID_PARAMETER);
  *token = AddHandle(std::make_unique<Token>());
  return TRUE;
}

BOOL LookupPrivilegeValue(const char*, const char* name, LUID* luid) {
  if (!IsNt()) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
  if (Failing("LookupPrivilegeValue")) return Fail(ERROR_ACCESS_DENIED);
  if (!name || !luid) return Fail(ERROR_INVALID_PARAMETER);
  if (!rtl::SameText(name, SE_SHUTDOWN_NAME)) return Fail(ERROR_NO_SUCH_PRIVILEGE);
  *luid = {kShutdownPrivilege, 0};
  return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, const TOKEN_PRIVILEGES* newState, DWORD,
                           TOKEN_PRIVILEGES* previousState, DWORD* returnLength) {
  if (!IsNt()) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
  if (Failing("AdjustTokenPrivileges")) return Fail(ERROR_ACCESS_DENIED);
  if (!FindHandleOf<Token>(token)) return Fail(ERROR_INVALID_HANDLE);
  if (previousState) {
    previousState->PrivilegeCount = 1;
    previousState->Privileges[0] = {{kShutdownPrivilege, 0}, shutdownPrivilegeEnabled ? SE_PRIVILEGE_ENABLED : 0};
  }
  if (returnLength) *returnLength = sizeof(TOKEN_PRIVILEGES);
  DWORD result = ERROR_SUCCESS;
  if (disableAll) {
    shutdownPrivilegeEnabled = false;
  } else if (newState) {
    for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
      const LUID_AND_ATTRIBUTES& p = newState->Privileges[i];
      if (p.Luid.LowPart == kShutdownPrivilege && p.Luid.HighPart == 0)
        shutdownPrivilegeEnabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
      else
        result = ERROR_NOT_ALL_ASSIGNED;
    }
  }
  SetLastError(result);
  return TRUE;
}

bool RebootRequested(UINT* flags) {
  DbStatement query("SELECT flags FROM reboot_request WHERE id = 1");
  if (!query.Step()) return false;
  if (flags) *flags = static_cast<UINT>(query.Int(0));
  return true;
}

BOOL ScheduleFileOperation(const char* existingFileName, const char* newFileName, DWORD flags) {
  if (!IsNt()) return Fail(ERROR_CALL_NOT_IMPLEMENTED);
  if (Failing("MoveFileEx.DelayUntilReboot")) return Fail(ERROR_ACCESS_DENIED);
  if (!existingFileName) return Fail(ERROR_INVALID_PARAMETER);
  std::string source = FullPath(existingFileName), target;
  if (source.empty()) return FALSE;
  if (newFileName && *newFileName) {
    target = FullPath(newFileName);
    if (target.empty()) return FALSE;
    target = std::string(flags & MOVEFILE_REPLACE_EXISTING ? "!" : "") + kNtPrefix + target;
  }
  try {
    // One transaction, so that operations scheduled by several processes are all kept.
    DbTransaction transaction;
    registry::KeyId key = registry::RootKeyId(HKEY_LOCAL_MACHINE);
    std::vector<std::string> names;
    registry::SplitKeyPath(kSessionManager, names);
    for (const std::string& name : names) {
      registry::KeyId child = 0;
      key = registry::FindSubKey(key, name, child) ? child : registry::AddSubKey(key, name);
    }
    registry::AppendMultiString(key, kPendingValue, kNtPrefix + source + '\0' + target + '\0');
    transaction.Commit();
  } catch (const rtl::Exception&) {
    return Fail(ERROR_ACCESS_DENIED);
  }
  return TRUE;
}

BootOutcome BootMachine(std::ostream& out) {
  BootOutcome outcome;
  ApplyWininit(out, outcome.failedOperations);
  ApplyPendingOperations(out, outcome.failedOperations);
  DbStatement("DELETE FROM reboot_request").Run();
  RunOnceEntries(out, outcome);
  return outcome;
}

void RegisterRestartSchema() {
  RegisterSchema("restart", {"CREATE TABLE reboot_request(id INTEGER PRIMARY KEY CHECK(id = 1), "
                             "flags INTEGER NOT NULL)",
                             "CREATE TABLE boot_progress(stage TEXT PRIMARY KEY, operations BLOB NOT NULL, "
                             "done INTEGER NOT NULL)"});
}

void ResetRestartState() { shutdownPrivilegeEnabled = false; }

}  // namespace win
