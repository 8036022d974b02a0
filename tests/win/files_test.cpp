/*
 * Tests of the Windows file layer, run against a throwaway machine whose C: drive is the host
 * folder drive_c under Root, with each result checked both through the Windows calls and on the
 * host files directly. Open, MakeFile and ReadAll wrap CreateFile, WriteFile and ReadFile. Child
 * starts a process and kills it on scope exit, and OwnProgram lets a test start this test binary
 * as a helper. The cases cover dispositions, share modes within and across processes, file
 * pointers, unnamed files, drives with a capacity, attributes, deletion, moves, searches and
 * aliases, times, temporary names and rewrites. BatchOutput captures what a started batch prints
 * by redirecting this process's standard streams.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rtl/settings.h"
#include "tests/common/temp_machine.h"
#include "tests/common/wait_for.h"
#include "win/disk_space.h"
#include "win/files.h"
#include "win/handles.h"
#include "win/last_error.h"
#include "win/machine_db.h"
#include "win/paths.h"
#include "win/processes.h"

namespace {

using tests::MachineSetting;
using tests::TempMachine;
using namespace win;

// The default disposition opens only an existing file, with no security attributes, flags or
// template.
HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING) {
  return CreateFile(path.c_str(), access, share, nullptr, disposition, 0, nullptr);
}

// Creates or empties the file, then writes the text. A failed assertion returns from this helper
// and marks the test failed.
void MakeFile(const std::string& path, const std::string& text = "data") {
  HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path << " error " << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
  CloseHandle(h);
}

// Reads at most 64 KiB. A failed open returns the text <error N> carrying the last error, so a
// comparison shows the cause.
std::string ReadAll(const std::string& path) {
  HANDLE h = Open(path, GENERIC_READ, FILE_SHARE_READ);
  if (h == INVALID_HANDLE_VALUE) return "<error " + std::to_string(GetLastError()) + ">";
  std::string text(1 << 16, '\0');
  DWORD got = 0;
  ReadFile(h, text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
  CloseHandle(h);
  return text.substr(0, got);
}

// A process of the machine; killed and reaped when it goes out of scope.
class Child {
public:
  // ok_ holds CreateProcess's result, and pi_ is used only when it succeeded.
  explicit Child(const std::string& commandLine) {
    ok_ = CreateProcess(nullptr, commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi_);
  }
  ~Child() { Stop(); }
  bool Started() const { return ok_; }
  // A zero-length wait that returns WAIT_TIMEOUT means the process has not exited.
  bool Running() const { return ok_ && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  // Terminates the process and waits until it has exited, which the tests rely on before touching
  // files it held, then closes both handles. Clearing ok_ makes a second call, as from the
  // destructor after an explicit Stop, do nothing.
  void Stop() {
    if (!ok_) return;
    TerminateProcess(pi_.hProcess, 1);
    WaitForSingleObject(pi_.hProcess, INFINITE);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    ok_ = false;
  }

private:
  PROCESS_INFORMATION pi_{};
  BOOL ok_ = FALSE;
};

// Reads the host path of the running executable from /proc/self/exe and turns it into the path the
// machine knows it by.
std::string OwnProgram() {
  char buffer[MAX_PATH];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return WindowsPathOfHost(std::string(buffer, static_cast<size_t>(n)));
}

TEST(Files, CreationDispositions) {
  TempMachine machine;
  MakeFile("C:\\existing.txt", "12345");
  // Each case gives a path, a disposition, whether the open succeeds, the last error after it and
  // the size seen when it does. After a successful OPEN_ALWAYS or CREATE_ALWAYS,
  // ERROR_ALREADY_EXISTS reports that the file was already there.
  struct Case {
    const char* path;
    DWORD disposition;
    bool opens;
    DWORD error;
    DWORD sizeAfter;
  } cases[] = {
      {"C:\\existing.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, 5},
      {"C:\\existing.txt", OPEN_EXISTING, true, ERROR_SUCCESS, 5},
      {"C:\\existing.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, 5},
      {"C:\\existing.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, 0},
      {"C:\\missing.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, 0},
      {"C:\\missing.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, 0},
      {"C:\\no dir\\file.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, 0},
      {"C:\\WINDOWS", OPEN_EXISTING, false, ERROR_ACCESS_DENIED, 0},
      {"C:\\fresh.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, 0},
  };
  for (const Case& c : cases) {
    // CREATE_ALWAYS empties existing.txt, so the five bytes are written again before each case
    // that expects them.
    if (c.sizeAfter == 5) MakeFile("C:\\existing.txt", "12345");
    // Share mode 0 causes no clash because each handle is closed before the next case.
    HANDLE h = Open(c.path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.path << " " << c.disposition;
    // The last error is checked after successes too: OPEN_EXISTING must leave ERROR_SUCCESS.
    EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetFileSize(h, nullptr), c.sizeAfter) << c.path << " " << c.disposition;
      CloseHandle(h);
    }
  }
}

TEST(Files, ShareModesBetweenOpens) {
  TempMachine machine;
  MakeFile("C:\\shared.dat");
  // A second open succeeds only when each open's access is allowed by the other's share mode. In
  // the fourth case the first open writes but the second shares only reading; in the fifth the
  // first shares nothing. Zero access asks for no data and so conflicts with nothing.
  struct Case {
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
      {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
      {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ, FILE_SHARE_READ, false},
      {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {GENERIC_READ, FILE_SHARE_READ, 0, 0, true},  // a query of attributes only
  };
  for (const Case& c : cases) {
    HANDLE first = Open("C:\\shared.dat", c.firstAccess, c.firstShare);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // The second open spells the path in another case, and the sharing check still applies because
    // it is the same file.
    HANDLE second = Open("c:\\SHARED.DAT", c.secondAccess, c.secondShare);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens)
        << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
    if (second == INVALID_HANDLE_VALUE)
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    else
      CloseHandle(second);
    CloseHandle(first);
  }
  // Deleting and renaming need the opens to share delete.
  HANDLE held = Open("C:\\shared.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  // The held open shares reading and writing but not deleting, so both the delete and the rename
  // fail.
  EXPECT_FALSE(DeleteFile("C:\\shared.dat"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_FALSE(MoveFile("C:\\shared.dat", "C:\\moved.dat"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(held);
  // With FILE_SHARE_DELETE added, the rename goes through while the file is still open.
  held = Open("C:\\shared.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
  EXPECT_TRUE(MoveFile("C:\\shared.dat", "C:\\moved.dat"));
  CloseHandle(held);
}

TEST(Files, ShareModeHoldsAcrossProcesses) {
  TempMachine machine;
  ASSERT_TRUE(CreateDirectory("C:\\Held", nullptr));
  MakeFile("C:\\Held\\locked.dat", "original");
  // A host path given to the child. The wait below ends when it exists or when the child has
  // exited.
  std::string marker = machine.Root() + "/held";
  // Starts this test binary with --hold, the file, the numeric share mode and the marker path.
  Child holder("\"" + OwnProgram() + "\" --hold C:\\Held\\locked.dat " + std::to_string(FILE_SHARE_READ) + " " +
               marker);
  ASSERT_TRUE(holder.Started()) << GetLastError();
  ASSERT_TRUE(tests::WaitFor([&] { return std::filesystem::exists(marker) || !holder.Running(); },
                             std::chrono::seconds(20)));
  // A child that exited before the marker appeared would leave nothing holding the file.
  ASSERT_TRUE(holder.Running());

  // The holder does not share writing, so even CREATE_ALWAYS cannot open the file.
  EXPECT_EQ(Open("C:\\Held\\locked.dat", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // By the file's own name in a folder resolved before, and by another case of it.
  for (const char* name : {"C:\\Held\\locked.dat", "C:\\HELD\\LOCKED.DAT"}) {
    EXPECT_FALSE(DeleteFile(name)) << name;
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION) << name;
  }
  EXPECT_EQ(ReadAll("C:\\Held\\locked.dat"), "original");  // reading is shared

  // Once the holder has exited, the file can be replaced and deleted.
  holder.Stop();
  MakeFile("C:\\Held\\locked.dat", "replaced");
  EXPECT_EQ(ReadAll("C:\\Held\\locked.dat"), "replaced");
  EXPECT_TRUE(DeleteFile("C:\\Held\\locked.dat"));
}

TEST(Files, RunningProgramsFileIsInUse) {
  TempMachine machine;
  ASSERT_TRUE(CreateDirectories("C:\\Apps"));
  MakeFile("C:\\Apps\\runner.exe", "#!/bin/sh\nexec sleep 600\n");
  std::string host = machine.Host("C:\\Apps\\runner.exe");
  Child runner("C:\\Apps\\runner.exe /quiet");
  ASSERT_TRUE(runner.Started()) << GetLastError();
  struct stat st;
  // The host file is a shell script written by the test; the execute bit shows it was made
  // runnable to be started.
  ASSERT_EQ(::stat(host.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);  // written by the suite, then started

  // A running program's file cannot be deleted (access denied) or opened for writing (sharing
  // violation).
  EXPECT_FALSE(DeleteFile("C:\\Apps\\runner.exe"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Open("C:\\Apps\\runner.exe", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

  runner.Stop();
  EXPECT_TRUE(DeleteFile("C:\\Apps\\runner.exe")) << GetLastError();
  // The first line of start.log is expected to hold shown, the program path and the full command
  // line, separated by tabs.
  std::ifstream log(machine.Root() + "/start.log");
  std::string line;
  std::getline(log, line);
  EXPECT_EQ(line, "shown\tC:\\Apps\\runner.exe\tC:\\Apps\\runner.exe /quiet");
}

TEST(Files, FilePointerMovesFromEachOrigin) {
  TempMachine machine;
  MakeFile("C:\\ten.bin", "0123456789");
  HANDLE h = Open("C:\\ten.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  // Each case moves from where the previous one left the pointer: 4, then 6, then 3 before the end
  // of ten bytes gives 7. Moving 8 back from 7 would reach -1 and is refused with
  // ERROR_NEGATIVE_SEEK, as is 11 back from the end. Moving 5 past the end gives 15, which is
  // allowed.
  struct Case {
    LONG distance;
    DWORD method, result, error;
  };
  const std::vector<Case> cases{
      {4, FILE_BEGIN, 4, ERROR_SUCCESS},   {2, FILE_CURRENT, 6, ERROR_SUCCESS},
      {-3, FILE_END, 7, ERROR_SUCCESS},    {-8, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
      {0, FILE_CURRENT, 7, ERROR_SUCCESS},  // a refused move keeps the position
      {-11, FILE_END, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK}, {5, FILE_END, 15, ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + " from " + std::to_string(c.method));
    EXPECT_EQ(c.result, SetFilePointer(h, c.distance, nullptr, c.method));
    // The expected ERROR_SUCCESS after a refused move shows a successful move resets the last
    // error.
    EXPECT_EQ(c.error, GetLastError());
  }
  CloseHandle(h);
}

// Every use of the file pointer meets it where the last move left it.
TEST(Files, ReadsWritesAndTheEndFollowTheFilePointer) {
  TempMachine machine;
  MakeFile("C:\\ten.bin", "0123456789");
  HANDLE h = Open("C:\\ten.bin", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  const auto read = [&](DWORD count) {
    char buffer[16] = {};
    DWORD done = 0;
    EXPECT_TRUE(ReadFile(h, buffer, count, &done, nullptr));
    return std::string(buffer, done);
  };
  const auto write = [&](const std::string& text) {
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr));
  };
  // Reads from 3 give 34 and then 56, leaving the pointer at 7; one step back is 6.
  SetFilePointer(h, 3, nullptr, FILE_BEGIN);
  EXPECT_EQ(read(2), "34");
  EXPECT_EQ(read(2), "56");
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_CURRENT), 6u);
  EXPECT_EQ(read(1), "6");
  SetFilePointer(h, 1, nullptr, FILE_BEGIN);
  // Writing ab at 1 gives 0ab3456789 and leaves the pointer at 3.
  write("ab");
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 3u);
  SetFilePointer(h, 8, nullptr, FILE_BEGIN);
  // Cutting at 8 leaves 0ab34567; one back from that end is 7, whatever the pointer was before.
  EXPECT_TRUE(SetEndOfFile(h));
  SetFilePointer(h, 2, nullptr, FILE_BEGIN);
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_END), 7u);
  // Only one byte lies past 7, and a read at the end succeeds with nothing.
  EXPECT_EQ(read(4), "7");
  EXPECT_EQ(read(4), "");
  CloseHandle(h);
  EXPECT_EQ(ReadAll("C:\\ten.bin"), "0ab34567");
}

// A pipe moves no pointer: a move fails and reading and writing go on.
TEST(Files, APipeTakesNoMoveOfItsPointer) {
  TempMachine machine;
  // A host FIFO inside drive_c appears to the machine as C:\pipe.
  ASSERT_EQ(::mkfifo((machine.Root() + "/drive_c/pipe").c_str(), 0666), 0);
  // Opened for both reading and writing, so the bytes written below can be read back on the same
  // handle.
  HANDLE h = Open("C:\\pipe", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(h, "abc", 3, &done, nullptr)) << GetLastError();
  char buffer[3] = {};
  EXPECT_TRUE(ReadFile(h, buffer, 3, &done, nullptr)) << GetLastError();
  EXPECT_EQ(std::string(buffer, done), "abc");
  CloseHandle(h);
}

// A folder moved away and made again beside the machine, in other case, is the one
// the path names.
TEST(Files, AnUnnamedFileGoesToTheFolderThePathNamesNow) {
  TempMachine machine;
  ASSERT_TRUE(CreateDirectories("C:\\Out"));
  // The first unnamed file is created and closed without a name, which leaves the folder resolved.
  HANDLE h = CreateUnnamedFile("C:\\Out");
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  CloseHandle(h);
  // The folder is renamed on the host and made again in lower case, so the second unnamed file
  // must be named into the new out, not into Old.
  std::filesystem::rename(machine.Root() + "/drive_c/Out", machine.Root() + "/drive_c/Old");
  std::filesystem::create_directory(machine.Root() + "/drive_c/out");
  h = CreateUnnamedFile("C:\\Out");
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_TRUE(NameUnnamedFile(h, "C:\\Out\\new.txt")) << GetLastError();
  CloseHandle(h);
  EXPECT_TRUE(std::filesystem::exists(machine.Root() + "/drive_c/out/new.txt"));
}

TEST(Files, AnUnnamedFileShowsOnlyOnceNamed) {
  // Drive D is the host folder small with a capacity of 10000 bytes; only the last check here uses
  // it.
  TempMachine machine("win98", {{"Drives", "D", "small"}, {"Capacity", "D", "10000"}});
  MakeFile("C:\\taken.txt", "old");
  // Returns the handle even when creation failed, so callers compare it with INVALID_HANDLE_VALUE.
  const auto write = [](const char* folder, const std::string& text) {
    HANDLE h = CreateUnnamedFile(folder);
    DWORD written = 0;
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    }
    return h;
  };
  HANDLE h = write("C:\\", "new contents");
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  // Naming refuses an existing name in any case and a missing folder, and a failed naming leaves
  // the handle usable for the next try.
  EXPECT_FALSE(NameUnnamedFile(h, "C:\\TAKEN.TXT"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_FALSE(NameUnnamedFile(h, "C:\\nowhere\\a.txt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(NameUnnamedFile(h, "C:\\A Long New Name.txt")) << GetLastError();
  EXPECT_FALSE(NameUnnamedFile(h, "C:\\again.txt"));  // named once only
  CloseHandle(h);
  EXPECT_EQ(ReadAll("C:\\A Long New Name.txt"), "new contents");
  // The alias keeps the first six letters of the long name without its spaces, ALONGN, then adds
  // ~1 and the extension.
  EXPECT_EQ(ReadAll("C:\\ALONGN~1.TXT"), "new contents");  // it has its alias
  EXPECT_EQ(ReadAll("C:\\taken.txt"), "old");

  // Closed without a name, it leaves nothing.
  const auto before = std::distance(std::filesystem::directory_iterator(machine.Root() + "/drive_c"), {});
  CloseHandle(write("C:\\", "dropped"));
  EXPECT_EQ(before, std::distance(std::filesystem::directory_iterator(machine.Root() + "/drive_c"), {}));

  EXPECT_EQ(write("C:\\nowhere", "x"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(write("D:\\", "x"), INVALID_HANDLE_VALUE);  // a drive with a capacity counts named files
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(Files, DriveWithCapacityFillsUp) {
  TempMachine machine("win98", {{"Drives", "D", "small"}, {"Capacity", "D", "10000"}});
  // D holds 10000 bytes, so after 6000 only 4000 more fit. The second write therefore fails with
  // ERROR_DISK_FULL yet reports the 4000 bytes it wrote.
  HANDLE h = Open("D:\\big.bin", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  std::string block(6000, 'x');
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(h, block.data(), 6000, &written, nullptr));
  EXPECT_EQ(written, 6000u);
  EXPECT_FALSE(WriteFile(h, block.data(), 6000, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(written, 4000u);
  // Overwriting what is there takes no room.
  SetFilePointer(h, 0, nullptr, FILE_BEGIN);
  EXPECT_TRUE(WriteFile(h, block.data(), 6000, &written, nullptr));
  CloseHandle(h);
  // The file ends at exactly the capacity.
  EXPECT_EQ(std::filesystem::file_size(machine.Root() + "/small/big.bin"), 10000u);

  DWORD sectors, bytes, free, total;
  ASSERT_TRUE(GetDiskFreeSpace("D:\\", &sectors, &bytes, &free, &total));
  // Only whole clusters count: two fit in 10000 bytes, and with the drive full none is free.
  EXPECT_EQ(free, 0u);
  EXPECT_EQ(uint64_t{total} * sectors * bytes, 8192u);  // whole clusters of 4096
  // A second 10000-byte file cannot fit.
  EXPECT_FALSE(CopyFile("D:\\big.bin", "D:\\copy.bin", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(GetFileAttributes("D:\\copy.bin"), INVALID_FILE_ATTRIBUTES);  // no partial copy left
  ASSERT_TRUE(DeleteFile("D:\\big.bin"));
  ASSERT_TRUE(GetDiskFreeSpace("D:\\", &sectors, &bytes, &free, &total));
  // Deleting the file frees both clusters.
  EXPECT_EQ(free, 2u);
  // So does a file deleted from a folder resolved before; a link to it takes none.
  ASSERT_TRUE(CreateDirectory("D:\\Dir", nullptr));
  h = Open("D:\\Dir\\part.bin", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_TRUE(WriteFile(h, block.data(), 6000, &written, nullptr));
  CloseHandle(h);
  // The link is made on the host beside part.bin. Deleting it frees nothing; deleting part.bin
  // frees both clusters again.
  std::filesystem::create_symlink("part.bin", machine.Root() + "/small/Dir/link");
  ASSERT_TRUE(DeleteFile("D:\\Dir\\link"));
  ASSERT_TRUE(GetDiskFreeSpace("D:\\", &sectors, &bytes, &free, &total));
  EXPECT_EQ(free, 0u);
  ASSERT_TRUE(DeleteFile("D:\\Dir\\part.bin"));
  ASSERT_TRUE(GetDiskFreeSpace("D:\\", &sectors, &bytes, &free, &total));
  EXPECT_EQ(free, 2u);
}

TEST(Files, ReadOnlyAttributeIsEnforced) {
  TempMachine machine;
  MakeFile("C:\\ro.txt");
  // A new file carries only the archive attribute, and WINDOWS only the directory one.
  EXPECT_EQ(GetFileAttributes("C:\\ro.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributes("C:\\WINDOWS"), FILE_ATTRIBUTE_DIRECTORY);
  ASSERT_TRUE(SetFileAttributes("C:\\ro.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributes("c:\\RO.TXT"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  // Read-only blocks opening for writing and deleting, but reading still works.
  EXPECT_EQ(Open("C:\\ro.txt", GENERIC_WRITE, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFile("C:\\ro.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadAll("C:\\ro.txt"), "data");
  // The attributes travel with a rename and a copy.
  ASSERT_TRUE(MoveFile("C:\\ro.txt", "C:\\renamed.txt"));
  EXPECT_EQ(GetFileAttributes("C:\\renamed.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  // FILE_ATTRIBUTE_NORMAL clears the other attributes, after which the deletion succeeds.
  ASSERT_TRUE(SetFileAttributes("C:\\renamed.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes("C:\\renamed.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFile("C:\\renamed.txt"));
}

// A batch that empties a folder asks once whether rows lie there; an attribute set
// meanwhile is enforced all the same.
TEST(Files, ReadOnlyAttributeHoldsWhileABatchEmptiesAFolder) {
  TempMachine machine;
  ASSERT_TRUE(CreateDirectories("C:\\Batch"));
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) MakeFile(std::string("C:\\Batch\\") + name);
  // A DbBatch is open from here until Commit; the read-only mark set on b inside it must still
  // stop b's deletion.
  DbBatch batch;
  EXPECT_TRUE(DeleteFile("C:\\Batch\\a.txt"));
  ASSERT_TRUE(SetFileAttributes("C:\\Batch\\b.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(DeleteFile("C:\\Batch\\b.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(DeleteFile("C:\\Batch\\c.txt"));
  batch.Commit();
  EXPECT_EQ(ReadAll("C:\\Batch\\b.txt"), "data");
  // After the commit, b is still there with its content and c is gone.
  EXPECT_EQ(GetFileAttributes("C:\\Batch\\c.txt"), INVALID_FILE_ATTRIBUTES);
}

// Deletions in a folder resolved a moment before remove what the folder holds now, in
// whatever case the name is given, and leave no trace of the name behind them.
TEST(Files, DeletionsInAKnownFolderRemoveWhatItHoldsNow) {
  TempMachine machine;
  // The host path of C:\Del, used to see what the deletions left on the host.
  const std::string dir = machine.Root() + "/drive_c/Del";
  ASSERT_TRUE(CreateDirectories("C:\\Del"));
  for (const char* name : {"exact.txt", "lower.txt", "gone.txt", "ro.txt", "caf\xE9.txt"})
    MakeFile(std::string("C:\\Del\\") + name);
  ASSERT_TRUE(CreateDirectory("C:\\Del\\sub", nullptr));
  ASSERT_TRUE(SetFileAttributes("C:\\Del\\ro.txt", FILE_ATTRIBUTE_READONLY));
  std::ofstream(machine.Root() + "/outside.txt") << "kept";
  // out is a host link to a file outside drive_c; deleting it must remove only the link.
  std::filesystem::create_symlink(machine.Root() + "/outside.txt", dir + "/out");
  std::filesystem::remove(dir + "/gone.txt");  // by another program, behind the machine's back
  // Resolves C:\Del before the deletions, after gone.txt has already disappeared on the host.
  ASSERT_NE(GetFileAttributes("C:\\Del"), INVALID_FILE_ATTRIBUTES);
  // Each case gives the path, whether DeleteFile succeeds, the last error when it fails, and the
  // host name that must remain.
  const struct {
    const char* path;
    BOOL deleted;
    DWORD error;
    const char* hostLeft;  // in dir, or null
  } cases[] = {
      {"C:\\Del\\exact.txt", TRUE, 0, nullptr},
      {"C:\\Del\\caf\xE9.txt", TRUE, 0, nullptr},  // its host name is another text
      {"C:\\DEL\\LOWER.TXT", TRUE, 0, nullptr},
      {"C:\\Del\\gone.txt", FALSE, ERROR_FILE_NOT_FOUND, nullptr},
      {"C:\\Del\\ro.txt", FALSE, ERROR_ACCESS_DENIED, "ro.txt"},
      {"C:\\Del\\out", TRUE, 0, nullptr},
      {"C:\\Del\\sub", FALSE, ERROR_ACCESS_DENIED, "sub"},  // a directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DeleteFile(c.path), c.deleted);
    if (!c.deleted) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    // An entry stays visible to GetFileAttributes exactly when a host name is expected to remain.
    EXPECT_EQ(GetFileAttributes(c.path) != INVALID_FILE_ATTRIBUTES, c.hostLeft != nullptr);
    if (c.hostLeft) {
      EXPECT_TRUE(std::filesystem::exists(dir + "/" + c.hostLeft));
    }
  }
  // Only ro.txt and sub remain on the host.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
  EXPECT_TRUE(std::filesystem::exists(machine.Root() + "/outside.txt"));  // the link went, not its target
  // A file made again under a deleted name is found and deleted again.
  MakeFile("C:\\Del\\exact.txt", "again");
  EXPECT_EQ(ReadAll("C:\\DEL\\EXACT.TXT"), "again");
  EXPECT_TRUE(DeleteFile("C:\\Del\\exact.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/exact.txt"));
}

// An entry's kind is what its attributes tell, for every kind of name, and a name that
// stands for nothing leaves the last error GetFileAttributes leaves.
TEST(Files, AnEntrysKindIsWhatItsAttributesTell) {
  TempMachine machine;
  const std::string dir = machine.Root() + "/drive_c/Kind";
  ASSERT_TRUE(CreateDirectories("C:\\Kind\\Sub"));
  MakeFile("C:\\Kind\\Long file name.txt");
  ASSERT_TRUE(SetFileAttributes("C:\\Kind\\Long file name.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  std::filesystem::create_directory(machine.Root() + "/outside");
  // inner links to a sibling folder, dangling points at nothing, and out points to a folder
  // outside drive_c.
  std::filesystem::create_directory_symlink(dir + "/Sub", dir + "/inner");
  std::filesystem::create_symlink(dir + "/none", dir + "/dangling");
  std::filesystem::create_directory_symlink(machine.Root() + "/outside", dir + "/out");
  const struct {
    const char* path;
    EntryKind kind;
  } cases[] = {
      {"C:\\", EntryKind::Directory},
      {"c:\\kind\\sub\\", EntryKind::Directory},
      {"C:\\KIND\\LONG FILE NAME.TXT", EntryKind::File},
      {"C:\\Kind\\LONGFI~1.TXT", EntryKind::File},
      {"C:\\Kind\\inner", EntryKind::Directory},
      {"C:\\Kind\\dangling", EntryKind::File},
      {"C:\\Kind\\out", EntryKind::Directory},
      {"C:\\Kind\\out\\beyond", EntryKind::Missing},
      {"C:\\Kind\\missing.txt", EntryKind::Missing},
      {"C:\\Nowhere\\missing.txt", EntryKind::Missing},
      {"C:\\Kind\\*.txt", EntryKind::Missing},
      {"Q:\\unmapped.txt", EntryKind::Missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The last error is reset before each call, so its value after the call can be compared.
    SetLastError(ERROR_SUCCESS);
    const DWORD attributes = GetFileAttributes(c.path);
    const DWORD error = GetLastError();
    // A dangling link still yields attributes and so counts as a file, while a wildcard pattern
    // names no entry.
    const EntryKind told = attributes == INVALID_FILE_ATTRIBUTES    ? EntryKind::Missing
                           : attributes & FILE_ATTRIBUTE_DIRECTORY ? EntryKind::Directory
                                                                   : EntryKind::File;
    EXPECT_EQ(told, c.kind);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetEntryKind(c.path), c.kind);
    EXPECT_EQ(GetLastError(), error);
  }
}

// A folder removed takes the rows of what it held with it, also of entries removed
// behind the machine's back: what is made in their place outside the machine starts
// without their attributes.
TEST(Files, ARemovedFolderTakesTheRowsOfWhatItHeld) {
  TempMachine machine;
  // Runs twice: once with the read-only file directly in C:\Gone, once a folder deeper in
  // C:\Gone\Sub.
  for (const std::string inner : {"", "\\Sub"}) {
    const std::string file = "C:\\Gone" + inner + "\\ro.txt";
    SCOPED_TRACE(file);
    ASSERT_TRUE(CreateDirectories("C:\\Gone" + inner));
    MakeFile(file);
    ASSERT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string host = machine.Host("C:\\Gone");
    // Removes the file, or the Sub folder, on the host, so RemoveDirectory finds Gone empty while
    // the machine still holds the read-only mark.
    std::filesystem::remove_all(machine.Host(inner.empty() ? file : "C:\\Gone" + inner));
    ASSERT_TRUE(RemoveDirectory("C:\\Gone")) << GetLastError();
    // Made again on the host, the file must show only the archive attribute, not the old read-only
    // one.
    std::filesystem::create_directories(machine.Host("C:\\Gone" + inner));
    std::ofstream(machine.Host(file)) << "new";
    EXPECT_EQ(GetFileAttributes(file.c_str()), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_TRUE(DeleteFile(file.c_str()));
    // Uses the host path kept from before to clean up Gone, so the second pass starts from
    // nothing.
    std::filesystem::remove_all(host);
  }
}

TEST(Files, MoveAndCopy) {
  TempMachine machine;
  MakeFile("C:\\a.txt", "first");
  MakeFile("C:\\b.txt", "second");
  // Plain MoveFile never replaces and fails with ERROR_ALREADY_EXISTS; MoveFileEx with
  // MOVEFILE_REPLACE_EXISTING does replace.
  EXPECT_FALSE(MoveFile("C:\\a.txt", "C:\\b.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(MoveFile("C:\\none.txt", "C:\\c.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(MoveFile("C:\\a.txt", "C:\\no dir\\a.txt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  ASSERT_TRUE(MoveFileEx("C:\\a.txt", "C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadAll("C:\\b.txt"), "first");
  EXPECT_EQ(GetFileAttributes("C:\\a.txt"), INVALID_FILE_ATTRIBUTES);
  // A change of case only renames the host entry.
  ASSERT_TRUE(MoveFile("C:\\b.txt", "C:\\B.TXT"));
  EXPECT_TRUE(std::filesystem::exists(machine.Root() + "/drive_c/B.TXT"));
  EXPECT_FALSE(std::filesystem::exists(machine.Root() + "/drive_c/b.txt"));
  // A moved directory takes its entries' aliases along.
  ASSERT_TRUE(CreateDirectories("C:\\Old Name\\Inner Directory"));
  MakeFile("C:\\Old Name\\Inner Directory\\Some File.txt", "inner");
  ASSERT_TRUE(MoveFile("C:\\Old Name", "C:\\New Name"));
  // Each part's alias is its first six letters without spaces followed by ~1.
  EXPECT_EQ(ReadAll("C:\\NEWNAM~1\\INNERD~1\\SOMEFI~1.TXT"), "inner");
  // And its entries' attributes, below a name that is not ASCII too.
  ASSERT_TRUE(CreateDirectories("C:\\Caf\xE9\\Inner"));
  MakeFile("C:\\Caf\xE9\\Inner\\kept.txt");
  ASSERT_TRUE(SetFileAttributes("C:\\Caf\xE9\\Inner\\kept.txt", FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(MoveFile("C:\\Caf\xE9", "C:\\Ol\xE9"));
  EXPECT_EQ(GetFileAttributes("C:\\Ol\xE9\\Inner\\kept.txt"), FILE_ATTRIBUTE_HIDDEN);

  // With TRUE as the last argument CopyFile refuses an existing target; with FALSE it overwrites
  // it.
  EXPECT_FALSE(CopyFile("C:\\B.TXT", "C:\\New Name\\Inner Directory\\Some File.txt", TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  ASSERT_TRUE(CopyFile("C:\\B.TXT", "C:\\New Name\\Inner Directory\\Some File.txt", FALSE));
  EXPECT_EQ(ReadAll("C:\\New Name\\Inner Directory\\Some File.txt"), "first");
  EXPECT_EQ(ReadAll("C:\\B.TXT"), "first");
  // Another drive is another volume: a file is copied over, a directory is not moved.
  std::string outside = WindowsPathOfHost(machine.Root() + "/moved.txt");
  ASSERT_EQ(outside.substr(0, 3), "Z:\\");
  // Moving a file across drives copies it and removes the source.
  ASSERT_TRUE(MoveFile("C:\\B.TXT", outside.c_str())) << GetLastError();
  EXPECT_EQ(ReadAll(outside), "first");
  EXPECT_EQ(GetFileAttributes("C:\\B.TXT"), INVALID_FILE_ATTRIBUTES);
  // Moving a directory across drives fails with ERROR_NOT_SAME_DEVICE even when copying is
  // allowed.
  EXPECT_FALSE(MoveFileEx("C:\\New Name", WindowsPathOfHost(machine.Root() + "/dir").c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
}

TEST(Files, DirectoriesAndSearches) {
  TempMachine machine;
  ASSERT_TRUE(CreateDirectories("C:\\Find\\Sub Dir"));
  for (const char* name : {"alpha.txt", "Beta.TXT", "gamma.dat", "noext", "Long Name.html"})
    MakeFile(std::string("C:\\Find\\") + name);
  EXPECT_FALSE(CreateDirectory("C:\\Find", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectory("C:\\Nowhere\\Deeper", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Only an empty folder can be removed.
  EXPECT_FALSE(RemoveDirectory("C:\\Find"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);

  // Joins all found names with commas. A failed search returns the last error in angle brackets, 2
  // for file not found and 3 for path not found. A complete walk must end with
  // ERROR_NO_MORE_FILES.
  auto find = [](const std::string& pattern) {
    std::string names;
    WIN32_FIND_DATA data;
    HANDLE h = FindFirstFile(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return "<" + std::to_string(GetLastError()) + ">";
    do names += std::string(names.empty() ? "" : ",") + data.cFileName;
    while (FindNextFile(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(h);
    return names;
  };
  struct Case {
    const char* pattern;
    const char* names;
  } cases[] = {
      {"C:\\Find\\*.*", ".,..,alpha.txt,Beta.TXT,gamma.dat,Long Name.html,noext,Sub Dir"},
      {"C:\\find\\*.txt", "alpha.txt,Beta.TXT"},
      {"C:\\Find\\?????.*", "alpha.txt,Beta.TXT,gamma.dat,noext"},  // "?" may match nothing
      {"C:\\Find\\*.", "noext,Sub Dir"},
      {"C:\\Find\\*.htm", "Long Name.html"},  // through its alias LONGNA~1.HTM
      {"C:\\Find\\BETA.txt", "Beta.TXT"},
      {"C:\\Find\\SUBDIR~1", "Sub Dir"},
      {"C:\\Find\\*.exe", "<2>"},
      {"C:\\Missing\\*.*", "<3>"},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.pattern), c.names) << c.pattern;

  WIN32_FIND_DATA data;
  HANDLE h = FindFirstFile("C:\\Find\\Long*", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cAlternateFileName, "LONGNA~1.HTM");
  // Four bytes is the size of the default text MakeFile writes.
  EXPECT_EQ(data.nFileSizeLow, 4u);
  FindClose(h);
  // A link is found with its target's data, marked as a link.
  std::filesystem::create_symlink("Long Name.html", machine.Host("C:\\Find") + "/link");
  h = FindFirstFile("C:\\Find\\lin*", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(data.nFileSizeLow, 4u);
  FindClose(h);
  // RemoveDirectory matches the name without case; given a file, it fails with ERROR_DIRECTORY.
  ASSERT_TRUE(RemoveDirectory("C:\\Find\\sub dir"));
  EXPECT_FALSE(RemoveDirectory("C:\\Find\\alpha.txt"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
}

// Entries made outside the machine are searched without a write when their names are
// plain short names: those are their own aliases. A long name still gets its alias.
TEST(Files, ASearchWritesNoAliasOfAPlainShortName) {
  TempMachine machine;
  const std::string folder = machine.Host("C:\\") + "/Plain";
  std::filesystem::create_directory(folder);
  for (const char* name : {"readme.txt", "SETUP.EXE", "data"}) std::ofstream(folder + "/" + name) << name;
  char shortPath[MAX_PATH];  // the machine's own new folders get their rows first
  ASSERT_NE(GetShortPathName("C:\\Plain\\data", shortPath, MAX_PATH), 0u);
  // The stamp is taken after that lookup, and the searches below must leave it unchanged while
  // every name is a plain short name.
  const DbStamp before = MachineDbStamp();
  WIN32_FIND_DATA data;
  EXPECT_EQ(FindFirstFile("C:\\Plain\\~vc*.TMP", &data), INVALID_HANDLE_VALUE);
  HANDLE h = FindFirstFile("C:\\Plain\\READ*", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "readme.txt");
  // A plain short name gets no separate alias.
  EXPECT_STREQ(data.cAlternateFileName, "");
  FindClose(h);
  EXPECT_TRUE(MachineDbStamp() == before);
  std::ofstream(folder + "/Long Name.txt") << "long";
  h = FindFirstFile("C:\\Plain\\LONGNA~1.TXT", &data);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(data.cFileName, "Long Name.txt");
  FindClose(h);
  // Finding a long name through its alias wrote to the database.
  EXPECT_FALSE(MachineDbStamp() == before);
}

TEST(Files, TimesAndTheirLocalForm) {
  TempMachine machine("win98", {{"Windows", "TimeZoneBias", "-120"}});
  EXPECT_EQ(rtl::TimeZoneBias(), -120);
  MakeFile("C:\\dated.txt");
  // DOS dates count years from 1980 and seconds in twos, so 20 means 2000 and 10 means 20 seconds;
  // month, day, hour and minute sit in their own fields.
  WORD date = (20 << 9) | (6 << 5) | 15, time = (13 << 11) | (45 << 5) | 10;  // 2000-06-15 13:45:20
  FILETIME local, utc, back;
  ASSERT_TRUE(DosDateTimeToFileTime(date, time, &local));
  // SetFileTime takes UTC, so the local time is converted first. Reading the time back and
  // converting the other way must give the same DOS date and time.
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  HANDLE h = Open("C:\\dated.txt", GENERIC_READ | GENERIC_WRITE, 0);
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &utc));
  ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &back));
  CloseHandle(h);
  EXPECT_EQ(back.dwLowDateTime, utc.dwLowDateTime);
  EXPECT_EQ(back.dwHighDateTime, utc.dwHighDateTime);
  // Local time is two hours ahead of UTC here.
  struct stat st;
  ASSERT_EQ(::stat(machine.Host("C:\\dated.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 961076720 - 7200);  // 2000-06-15 13:45:20 UTC less two hours
  FILETIME localBack;
  WORD d2, t2;
  ASSERT_TRUE(FileTimeToLocalFileTime(&back, &localBack));
  ASSERT_TRUE(FileTimeToDosDateTime(&localBack, &d2, &t2));
  EXPECT_EQ(d2, date);
  EXPECT_EQ(t2, time);
  // Hour 24 is out of range, so the conversion fails.
  EXPECT_FALSE(DosDateTimeToFileTime(date, (24 << 11), &local));
}

TEST(Files, TemporaryNames) {
  TempMachine machine;
  char temp[MAX_PATH], name[MAX_PATH];
  // GetTempPath returns the length of the path it wrote.
  ASSERT_EQ(GetTempPath(sizeof temp, temp), strlen("C:\\WINDOWS\\TEMP\\"));
  EXPECT_STREQ(temp, "C:\\WINDOWS\\TEMP\\");
  // With a unique number of 0, a name is generated and the file is created; only the first three
  // letters of the prefix are used.
  UINT unique = GetTempFileName(temp, "batch", 0, name);
  ASSERT_NE(unique, 0u);
  std::string created = name;
  EXPECT_EQ(created.rfind("C:\\WINDOWS\\TEMP\\bat", 0), 0u) << created;
  EXPECT_EQ(created.substr(created.size() - 4), ".TMP");
  EXPECT_EQ(GetFileAttributes(name), FILE_ATTRIBUTE_ARCHIVE);
  UINT second = GetTempFileName(temp, "bat", 0, name);
  EXPECT_NE(second, unique);
  EXPECT_NE(created, name);
  // A nonzero unique number is used as given, written in hex after the prefix.
  ASSERT_EQ(GetTempFileName(temp, "bat", 0x1A2B, name), 0x1A2Bu);
  EXPECT_STREQ(name, "C:\\WINDOWS\\TEMP\\bat1A2B.TMP");
  EXPECT_EQ(GetFileAttributes(name), INVALID_FILE_ATTRIBUTES);  // a given number creates nothing
}

// A rewrite writes beside its target under a name made from the target's, so that
// what a killed rewrite left is taken over by the next and nothing else stays; while
// another rewrite holds that file, the target is left as it is.
TEST(Files, ARewriteTakesOverWhatAKilledOneLeft) {
  TempMachine machine;
  ASSERT_TRUE(CreateDirectories("C:\\My.Dir"));
  // The leftover's name puts a tilde before up to the first two letters of the extension, or ends
  // in .~ when there is no extension.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\WINDOWS\\WININIT.INI", "C:\\WINDOWS\\WININIT.~IN"},
      {"C:\\My.Dir\\README", "C:\\My.Dir\\README.~"},
      {"C:\\My.Dir\\A.B", "C:\\My.Dir\\A.~B"},
  };
  for (const auto& [target, left] : cases) {
    SCOPED_TRACE(target);
    const std::string folder = machine.Host(target.substr(0, target.rfind('\\')));
    MakeFile(target, "old");
    // Stands for what a killed rewrite left.
    MakeFile(left, "half a killed rewrite");
    const auto entries = [&] {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
      std::sort(names.begin(), names.end());
      return names;
    };
    const std::vector<std::string> before = entries();
    // The rewrite must take over the leftover: afterwards the folder has everything it had before,
    // except that file.
    ASSERT_TRUE(ReplaceFileText(target.c_str(), "new")) << GetLastError();
    EXPECT_EQ(ReadAll(target), "new");
    std::vector<std::string> after = entries();
    after.push_back(left.substr(left.rfind('\\') + 1));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "only the killed rewrite's file went";

    // While another writer holds the leftover and shares only deleting, the rewrite fails and the
    // target keeps new.
    HANDLE other = Open(left, GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_ALWAYS);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReplaceFileText(target.c_str(), "newer"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(other);
    EXPECT_EQ(ReadAll(target), "new");
  }
}

}  // namespace

namespace {

// What a batch started with the show flag writes to this process's standard output
// and error, which the batch inherits.
std::string BatchOutput(UINT show) {
  TempMachine machine;
  MakeFile("C:\\talk.bat", "ECHO seen\r\nERASE C:\\missing.txt\r\n");
  std::string captured = machine.Root() + "/captured.txt";
  // Flushing first keeps earlier buffered output out of the captured file.
  std::fflush(stdout);
  std::fflush(stderr);
  // Saves the current stdout and stderr, then points both at captured; the started process
  // inherits them.
  int saved[2] = {::dup(1), ::dup(2)};
  int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(file, 1);
  ::dup2(file, 2);
  ::close(file);
  // Built with its size, STARTF_USESHOWWINDOW and the requested show value.
  STARTUPINFO startup{sizeof(STARTUPINFO), STARTF_USESHOWWINDOW, static_cast<WORD>(show)};
  PROCESS_INFORMATION pi{};
  // The streams are restored right after the start, so only the child writes into captured.
  BOOL started = CreateProcess(nullptr, "C:\\talk.bat", nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &pi);
  ::dup2(saved[0], 1);
  ::dup2(saved[1], 2);
  ::close(saved[0]);
  ::close(saved[1]);
  if (!started) return "<not started>";
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::ifstream in(captured);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(Processes, AProgramStartedHiddenWritesIntoNoConsole) {
  // Shown normally, the batch's ECHO appears; hidden, nothing appears, not even the error from
  // ERASE.
  EXPECT_NE(BatchOutput(SW_SHOWNORMAL).find("seen"), std::string::npos);
  EXPECT_EQ(BatchOutput(SW_HIDE), "");
}
