/*
 * Drives the emulated machine's restart path. ExitWindowsEx records a reboot request, which
 * RebootRequested reports and Boot clears. On nt4, MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT
 * queues moves in the Session Manager's PendingFileRenameOperations value. Boot applies those
 * moves, WININIT.INI's rename section and each RunOnce command. Each test first builds a
 * tests::TempMachine from a profile name, optionally with Faults switches, and the win calls that
 * follow act on that machine. Host paths from machine.Host set up and check files directly, and
 * Boot's captured output serves as a log whose order and emptiness are checked.
 */
#include "win/restart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/common/temp_machine.h"
#include "win/batch.h"
#include "win/files.h"
#include "win/last_error.h"
#include "win/module.h"
#include "win/registry.h"
#include "win/registry_export.h"

namespace {

using tests::HostText;

using namespace win;

// Creates the host file's parent folders first, so a file can be placed in a drive folder the
// machine has not made yet; binary mode keeps CRLF line ends exactly as given.
void WriteFile(const std::string& host, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::ofstream(host, std::ios::binary) << text;
}

bool Exists(const std::string& host) { return std::filesystem::exists(host); }

// Writes a REG_SZ value under the machine's RunOnce key, with a size that counts the terminating
// zero: "C:\\tool.exe once" has 16 characters and is stored as 17 bytes. A failed ASSERT returns
// from this helper only, not from the calling test.
void SetRunOnce(const char* name, const std::string& command) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
                                          0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                static_cast<DWORD>(command.size() + 1));
  RegCloseKey(key);
}

// Runs one boot of the current machine and returns what it printed; the last test relies on a boot
// with nothing left to do printing nothing.
std::string Boot() {
  std::ostringstream out;
  BootMachine(out);
  return out.str();
}

// Turns SE_SHUTDOWN_NAME on or off in the process token, and returns FALSE if opening the token,
// looking up the privilege or adjusting it fails.
BOOL EnableShutdownPrivilege(BOOL enable) {
  HANDLE token = nullptr;
  LUID luid;
  if (!OpenProcessToken(nullptr, TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return FALSE;
  BOOL ok = LookupPrivilegeValue(nullptr, SE_SHUTDOWN_NAME, &luid);
  // One privilege entry: attributes of zero disable it, and SE_PRIVILEGE_ENABLED enables it.
  TOKEN_PRIVILEGES privileges{1, {{luid, enable ? SE_PRIVILEGE_ENABLED : 0}}};
  // The && skips AdjustTokenPrivileges when the lookup failed, and the token is closed on either
  // path.
  ok = ok && AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  CloseHandle(token);
  return ok;
}

// Without the privilege, NT refuses the reboot with ERROR_PRIVILEGE_NOT_HELD and records nothing;
// once it is enabled, the request is recorded with its flags, and a boot clears it.
TEST(Restart, NtNeedsTheShutdownPrivilege) {
  tests::TempMachine machine("nt4");
  ASSERT_TRUE(EnableShutdownPrivilege(FALSE));
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
  EXPECT_EQ(ERROR_PRIVILEGE_NOT_HELD, GetLastError());
  EXPECT_FALSE(RebootRequested());
  ASSERT_TRUE(EnableShutdownPrivilege(TRUE));
  // The last error must read ERROR_SUCCESS after a successful adjustment, because
  // AdjustTokenPrivileges reports through it whether every privilege was assigned.
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());
  EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
  UINT flags = 0;
  EXPECT_TRUE(RebootRequested(&flags));
  EXPECT_EQ(EWX_REBOOT, flags);
  LUID luid;
  // An unknown privilege name fails on its own, with ERROR_NO_SUCH_PRIVILEGE.
  EXPECT_FALSE(LookupPrivilegeValue(nullptr, "SeNothingPrivilege", &luid));
  EXPECT_EQ(ERROR_NO_SUCH_PRIVILEGE, GetLastError());
  Boot();
  EXPECT_FALSE(RebootRequested());
}

// The win98 profile has no process tokens, yet its ExitWindowsEx reboots without any privilege.
TEST(Restart, Windows95HasNoTokensAndSwitchesMakeCallsFail) {
  {
    tests::TempMachine machine("win98");
    HANDLE token = nullptr;
    EXPECT_FALSE(OpenProcessToken(nullptr, TOKEN_ADJUST_PRIVILEGES, &token));
    EXPECT_EQ(ERROR_CALL_NOT_IMPLEMENTED, GetLastError());
    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0));
    EXPECT_TRUE(RebootRequested());
  }
  // Each fault switch makes just that call fail. Because of the &&, a failure inside
  // EnableShutdownPrivilege means ExitWindowsEx is never called, and either way no reboot may be
  // recorded.
  for (const char* call : {"ExitWindowsEx", "OpenProcessToken", "LookupPrivilegeValue", "AdjustTokenPrivileges"}) {
    SCOPED_TRACE(call);
    tests::TempMachine machine("nt4", {{"Faults", call, "1"}});
    EXPECT_FALSE(EnableShutdownPrivilege(TRUE) && ExitWindowsEx(EWX_REBOOT, 0));
    EXPECT_FALSE(RebootRequested());
  }
}

TEST(Restart, DelayedMovesAreKeptOnNtOnly) {
  {
    tests::TempMachine machine("win98");
    WriteFile(machine.Host("C:\\new.dll"), "new");
    // On win98 a delayed move is refused outright and schedules nothing.
    EXPECT_FALSE(MoveFileEx("C:\\new.dll", "C:\\old.dll", MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(ERROR_CALL_NOT_IMPLEMENTED, GetLastError());
  }
  tests::TempMachine machine("nt4");
  WriteFile(machine.Host("C:\\new.dll"), "new");
  WriteFile(machine.Host("C:\\old.dll"), "old");
  WriteFile(machine.Host("C:\\gone.txt"), "x");
  ASSERT_TRUE(MoveFileEx("C:\\new.dll", "C:\\old.dll", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(MoveFileEx("C:\\gone.txt", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ("old", HostText(machine.Host("C:\\old.dll")));  // nothing happens before the boot

  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                                        KEY_READ, &key));
  char data[256];
  DWORD type = 0, size = sizeof data;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, "PendingFileRenameOperations", nullptr, &type,
                                           reinterpret_cast<BYTE*>(data), &size));
  EXPECT_EQ(REG_MULTI_SZ, type);
  const char pairs[] = "\\??\\C:\\new.dll\0!\\??\\C:\\old.dll\0\\??\\C:\\gone.txt\0\0";  // and its zero
  const std::string expected(pairs, sizeof pairs);
  EXPECT_EQ(expected, std::string(data, size));

  // The boot replaces old.dll with new.dll, deletes gone.txt and removes the value; the key handle
  // opened before the boot still answers afterwards.
  Boot();
  EXPECT_EQ("new", HostText(machine.Host("C:\\old.dll")));
  EXPECT_FALSE(Exists(machine.Host("C:\\new.dll")));
  EXPECT_FALSE(Exists(machine.Host("C:\\gone.txt")));
  EXPECT_EQ(ERROR_FILE_NOT_FOUND,
            RegQueryValueEx(key, "PendingFileRenameOperations", nullptr, nullptr, nullptr, nullptr));
  RegCloseKey(key);
}

std::string QueryValue(HKEY key, const char* name) {
  DWORD size = 0;
  if (RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return "<none>";
  std::string data(size, '\0');
  RegQueryValueEx(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
  return data;
}

// Stores the data exactly as given, so the caller supplies every terminator of the REG_MULTI_SZ,
// including the final one.
void SetMultiString(HKEY key, const char* name, const std::string& data) {
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, name, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                                         static_cast<DWORD>(data.size())));
}

// Exports the Session Manager key as text, so two registry states can be compared byte for byte.
std::string ExportSessionManager() {
  std::ostringstream out;
  EXPECT_TRUE(ExportRegistryKey("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager", out));
  return out.str();
}

// Moves scheduled one by one after a list a program wrote itself read as one list
// through every way in, and the list written anew replaces all of it.
TEST(Restart, ThePendingListReadsWholeWhereverItIsRead) {
  tests::TempMachine machine("nt4");
  const char* const value = "PendingFileRenameOperations";
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                          0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  // Stands for a list a program wrote itself: the 14-character source, an empty target and the
  // list's end, 17 bytes in all.
  const std::string own("\\??\\C:\\own.tmp\0\0\0", 17);
  SetMultiString(key, value, own);
  for (const char* file : {"C:\\own.tmp", "C:\\a.new", "C:\\b.new", "C:\\c.tmp"}) WriteFile(machine.Host(file), file);
  ASSERT_TRUE(MoveFileEx("C:\\a.new", "C:\\a.dll", MOVEFILE_DELAY_UNTIL_REBOOT));
  ASSERT_TRUE(MoveFileEx("C:\\b.new", "C:\\b.dll", MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(MoveFileEx("C:\\c.tmp", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  const char moves[] = "\\??\\C:\\a.new\0\\??\\C:\\a.dll\0\\??\\C:\\b.new\0!\\??\\C:\\b.dll\0\\??\\C:\\c.tmp\0\0";
  // Drops own's final zero so the scheduled moves continue the same list. That leaves 16 bytes of
  // own, followed by moves with its sizeof terminator as the single list end.
  const std::string whole = own.substr(0, own.size() - 1) + std::string(moves, sizeof moves);
  EXPECT_EQ(whole, QueryValue(key, value));

  std::string enumerated;
  // Enumerates values by index until the list's name comes back; if it never does, RegEnumValue's
  // failure stops the test through the ASSERT. The buffer is 16 bytes larger than the list so a
  // whole value fits, and it is cut to the size returned.
  for (DWORD i = 0;; ++i) {
    char name[64];
    DWORD nameSize = sizeof name, size = static_cast<DWORD>(whole.size() + 16);
    enumerated.assign(size, '\0');
    ASSERT_EQ(ERROR_SUCCESS, RegEnumValue(key, i, name, &nameSize, nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(enumerated.data()), &size));
    enumerated.resize(size);
    if (std::string(name) == value) break;
  }
  EXPECT_EQ(whole, enumerated);
  // The key's largest value length has to count the merged list, not only the part the program
  // wrote.
  DWORD maxValueLength = 0;
  ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, &maxValueLength, nullptr, nullptr));
  EXPECT_EQ(whole.size(), maxValueLength);
  // The export of the list kept in pieces is that of the same list written at once.
  const std::string exported = ExportSessionManager();
  // Rewriting the list in one piece must leave both the export and the read-back unchanged.
  SetMultiString(key, value, whole);
  EXPECT_EQ(exported, ExportSessionManager());
  EXPECT_EQ(whole, QueryValue(key, value));

  // A deleted list leaves nothing to a later value or a later move.
  ASSERT_EQ(ERROR_SUCCESS, RegDeleteValue(key, value));
  // A value written after the delete reads back with no pending moves mixed in.
  SetMultiString(key, "Other", std::string("x\0\0", 3));
  EXPECT_EQ(std::string("x\0\0", 3), QueryValue(key, "Other"));
  // With the list gone, one new deletion makes a list of exactly own's 17 bytes.
  ASSERT_TRUE(MoveFileEx("C:\\own.tmp", nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
  EXPECT_EQ(own, QueryValue(key, value));
  RegCloseKey(key);

  // own.tmp is deleted by the new list, while a.new stays because its move was dropped along with
  // the deleted list.
  Boot();
  EXPECT_FALSE(Exists(machine.Host("C:\\own.tmp")));
  EXPECT_TRUE(Exists(machine.Host("C:\\a.new")));
}

// On win98 a boot applies only the [rename] section of WININIT.INI and keeps the file as
// WININIT.BAK. It then runs each RunOnce command once, sending batch files through the machine's
// batch interpreter.
TEST(Restart, BootAppliesWininitAndRunsRunOnceBatchesOnce) {
  tests::TempMachine machine("win98");
  // In [rename], NUL=path deletes the path and target=source moves the source onto the target; the
  // NUL line under [Other] must be left alone.
  WriteFile(machine.Host("C:\\WINDOWS\\WININIT.INI"),
            "[Other]\r\nNUL=C:\\keep.txt\r\n[rename]\r\nNUL=C:\\old.txt\r\nC:\\dest.txt=C:\\new.txt\r\n");
  for (const char* file : {"C:\\keep.txt", "C:\\old.txt", "C:\\dest.txt"}) WriteFile(machine.Host(file), "old");
  WriteFile(machine.Host("C:\\new.txt"), "new");

  WriteFile(machine.Host("C:\\Program Files\\App\\a.txt"), "a");
  WriteFile(machine.Host("C:\\Program Files\\App\\Sub\\b.txt"), "b");
  WriteFile(machine.Host("C:\\x1.tmp"), "");
  WriteFile(machine.Host("C:\\x2.tmp"), "");
  WriteFile(machine.Host("C:\\m.txt"), "m");
  WriteFile(machine.Host("C:\\c.txt"), "c");
  ASSERT_TRUE(CreateDirectory("C:\\Into", nullptr));
  // Covers comments, labels, a wildcard ERASE, DELTREE of a quoted path with a space, a move into
  // a folder, a COPY that keeps its source, ECHO output, and a batch that erases itself while it
  // runs.
  WriteFile(machine.Host("C:\\WINDOWS\\TEMP\\first.bat"),
            "@echo off\r\n"
            "REM cleanup\r\n"
            ":label\r\n"
            "ERASE C:\\x?.tmp\r\n"
            "DELTREE /Y \"C:\\Program Files\\App\"\r\n"
            "move C:\\m.txt C:\\Into\r\n"
            "COPY C:\\c.txt \"C:\\Into\\copied.txt\"\r\n"
            "ECHO first done\r\n"
            "ERASE C:\\WINDOWS\\TEMP\\first.bat\r\n");
  // Bare LF line ends and a lower-case command also have to run.
  WriteFile(machine.Host("C:\\WINDOWS\\TEMP\\second.bat"), "echo second done\n");
  // A host shell script, given owner permissions so the host can execute it. It marks its run by
  // creating ran-<argument> in the machine's root, which it finds through TAMBERLY_MACHINE.
  WriteFile(machine.Host("C:\\tool.exe"), "#!/bin/sh\ntouch \"$TAMBERLY_MACHINE/ran-$1\"\n");
  std::filesystem::permissions(machine.Host("C:\\tool.exe"), std::filesystem::perms::owner_all);
  // Written in the order Tool, Zeta, Alpha; the log checks below show the runs follow this order,
  // not the names' alphabetical order. Alpha's command is quoted.
  SetRunOnce("Tool", "C:\\tool.exe once");
  SetRunOnce("Zeta", "C:\\WINDOWS\\TEMP\\first.bat");
  SetRunOnce("Alpha", "\"C:\\WINDOWS\\TEMP\\second.bat\"");

  std::string log = Boot();
  EXPECT_FALSE(Exists(machine.Host("C:\\old.txt")));
  EXPECT_EQ("new", HostText(machine.Host("C:\\dest.txt")));
  EXPECT_FALSE(Exists(machine.Host("C:\\new.txt")));
  EXPECT_TRUE(Exists(machine.Host("C:\\keep.txt")));
  EXPECT_FALSE(Exists(machine.Host("C:\\WINDOWS\\WININIT.INI")));
  EXPECT_TRUE(Exists(machine.Host("C:\\WINDOWS\\WININIT.BAK")));

  EXPECT_FALSE(Exists(machine.Host("C:\\x1.tmp")));
  EXPECT_FALSE(Exists(machine.Host("C:\\x2.tmp")));
  // DELTREE removes App and everything under it, but not its parent.
  EXPECT_FALSE(Exists(machine.Host("C:\\Program Files\\App")));
  EXPECT_TRUE(Exists(machine.Host("C:\\Program Files")));
  EXPECT_EQ("m", HostText(machine.Host("C:\\Into\\m.txt")));
  EXPECT_FALSE(Exists(machine.Host("C:\\m.txt")));
  EXPECT_EQ("c", HostText(machine.Host("C:\\Into\\copied.txt")));
  EXPECT_TRUE(Exists(machine.Host("C:\\c.txt")));
  EXPECT_FALSE(Exists(machine.Host("C:\\WINDOWS\\TEMP\\first.bat")));
  EXPECT_TRUE(Exists(machine.Root() + "/ran-once")) << log;
  // In value order (the order they were written), each to completion.
  size_t first = log.find("first done"), second = log.find("second done");
  ASSERT_NE(std::string::npos, first) << log;
  ASSERT_NE(std::string::npos, second) << log;
  // "RunOnce Alpha" is logged after the first batch has finished and before the second prints.
  EXPECT_LT(first, log.find("RunOnce Alpha"));
  EXPECT_LT(log.find("RunOnce Alpha"), second);

  // Each value was deleted: the next boot runs nothing.
  EXPECT_EQ("", Boot());
}

// Shutting the win module down and starting it again drops the shutdown privilege, so a reboot
// needs it enabled again.
TEST(Restart, TheShutdownPrivilegeEndsWithTheModule) {
  tests::TempMachine machine("nt4");
  ASSERT_TRUE(EnableShutdownPrivilege(TRUE));
  rtl::ModuleEntry module = win::Module();
  module.Shutdown();
  module.Startup();
  EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
  EXPECT_EQ(ERROR_PRIVILEGE_NOT_HELD, GetLastError());
}

// DELTREE deletes links to a folder, to a file and to nothing, and never reaches the outside
// folder they point to.
TEST(Restart, DeltreeRemovesLinksWithoutFollowingThem) {
  tests::TempMachine machine("win98");
  std::string outside = machine.Root() + "/outside";
  WriteFile(outside + "/keep.txt", "keep");
  WriteFile(machine.Host("C:\\Tree\\a.txt"), "a");
  std::filesystem::create_directory_symlink(outside, machine.Host("C:\\Tree") + "/DirLink");
  std::filesystem::create_symlink(outside + "/keep.txt", machine.Host("C:\\Tree") + "/FileLink");
  std::filesystem::create_symlink(outside + "/missing", machine.Host("C:\\Tree") + "/Dangling");
  // A link to a folder shows as a directory that is also a reparse point; a link to a file shows
  // as a reparse point alone.
  EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT,
            GetFileAttributes("C:\\Tree\\DirLink") & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  EXPECT_EQ(FILE_ATTRIBUTE_REPARSE_POINT,
            GetFileAttributes("C:\\Tree\\FileLink") & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
  WriteFile(machine.Host("C:\\clean.bat"), "DELTREE /Y C:\\Tree\r\n");

  std::ostringstream out;
  RunBatchFile("C:\\clean.bat", out);
  EXPECT_EQ("", out.str());
  // symlink_status looks at C:\Tree itself without following any link.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(machine.Host("C:\\Tree"))));
  // The files the links pointed to are untouched.
  EXPECT_EQ("keep", HostText(outside + "/keep.txt"));
}

}  // namespace
