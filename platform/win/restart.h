// Restarting the emulated machine. ExitWindowsEx records a reboot request and returns
// (the calling program goes on and ends itself); on an NT profile it needs the
// shutdown privilege, enabled through the token calls. Files replaced or deleted at
// the next restart are kept as NT keeps them, in the Session Manager's
// "PendingFileRenameOperations". BootMachine does what Windows does when it starts.
// A fault switch of the profile named after a call makes that call fail.
#pragma once
#include <ostream>

#include "win/types.h"

namespace win {

constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_NOT_ALL_ASSIGNED = 1300;
constexpr DWORD ERROR_NO_SUCH_PRIVILEGE = 1313;
constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;

constexpr UINT EWX_LOGOFF = 0;
constexpr UINT EWX_SHUTDOWN = 1;
constexpr UINT EWX_REBOOT = 2;
constexpr UINT EWX_FORCE = 4;
constexpr UINT EWX_POWEROFF = 8;

constexpr DWORD TOKEN_QUERY = 0x0008;
constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;
inline constexpr const char* SE_SHUTDOWN_NAME = "SeShutdownPrivilege";

struct LUID {
  DWORD LowPart;
  LONG HighPart;
};

struct LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
};

struct TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];
};

BOOL ExitWindowsEx(UINT flags, DWORD reserved);
// The token calls exist on NT profiles only (ERROR_CALL_NOT_IMPLEMENTED elsewhere).
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, HANDLE* token);  // closed by CloseHandle
BOOL LookupPrivilegeValue(const char* systemName, const char* name, LUID* luid);
// Succeeds with ERROR_NOT_ALL_ASSIGNED as the last error for a privilege it does not know.
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, const TOKEN_PRIVILEGES* newState,
                           DWORD bufferLength, TOKEN_PRIVILEGES* previousState, DWORD* returnLength);

// The reboot or shutdown request pending since the last boot, with its flags.
bool RebootRequested(UINT* flags = nullptr);

// MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT: records the move (a null or empty
// newName deletes) for the next boot on an NT profile; ERROR_CALL_NOT_IMPLEMENTED on
// a Windows 95-family profile; refused under the fault switch
// "MoveFileEx.DelayUntilReboot".
BOOL ScheduleFileOperation(const char* existingFileName, const char* newFileName, DWORD flags);

// What a boot could not do: file operations that failed, RunOnce programs that
// failed or were killed. True when it did everything.
struct BootOutcome {
  int failedOperations = 0;
  int failedPrograms = 0;
  explicit operator bool() const { return failedOperations == 0 && failedPrograms == 0; }
};

// The start of the machine: WININIT.INI's [rename] section (a "NUL" target deletes;
// the file then becomes WININIT.BAK), the pending file operations, then each
// HKEY_LOCAL_MACHINE RunOnce value present at the start and unchanged since, in
// value order, deleted before it runs through the command interpreter and run to
// completion (a value a program writes meanwhile waits for the next boot). Clears
// the reboot request. What it does is written to out, each operation as it is done,
// and each RunOnce program that ended with a non-zero status. A move whose source is
// gone leaves its target; a boot interrupted and run again applies the rest.
BootOutcome BootMachine(std::ostream& out);

// For win's start-up and shutdown: the reboot request's table; the process's token
// back to the shutdown privilege disabled.
void RegisterRestartSchema();
void ResetRestartState();

}  // namespace win
