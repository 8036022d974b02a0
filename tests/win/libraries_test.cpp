/*
 * Tests the Windows-style loader on two kinds of module: built-in modules the test registers
 * itself, and host shared objects reached by a Windows path or by a bare name looked up in the
 * system directory. The fixture registers one built-in module before each of its tests and
 * unregisters it after, so every test starts with a fresh registration. Handles from LoadLibrary
 * are counted and checked through GetProcAddress and FreeLibrary, and each failure is read back
 * through GetLastError. Faults entries in a TempMachine profile make a whole module or single
 * exports missing.
 */
#include "win/libraries.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "rtl/strings.h"
#include "tests/common/temp_machine.h"
#include "win/last_error.h"
#include "win/paths.h"
#include "win/system_info.h"

namespace {

using tests::TempMachine;
using namespace win;

int Twice(int x) { return 2 * x; }
int Negate(int x) { return -x; }
using IntFunction = int (*)(int);

// Only valid for exports of type int(int), which is what every export loaded in this file has.
int Call(FARPROC function, int x) { return reinterpret_cast<IntFunction>(function)(x); }

// A built-in module of the test, registered for the length of one test.
class BuiltIn : public ::testing::Test {
protected:
  void SetUp() override {
    // Twice is exported by name and as ordinal 3, while Negate has no name and only ordinal 7; the
    // later tests rely on this layout.
    RegisterBuiltInModule("testmod.dll", {Export("Twice", &Twice, 3), {nullptr, 7, reinterpret_cast<FARPROC>(&Negate)}});
  }
  // The name here is in a different case from the one registered, just as
  // UnregisterBuiltInModule("TestMod") is later in this file.
  void TearDown() override { UnregisterBuiltInModule("TESTMOD.DLL"); }
};

TEST_F(BuiltIn, FoundByFileNameInAnyCaseWithOrWithoutExtensionAndDirectory) {
  TempMachine machine;
  HMODULE module = LoadLibrary("TESTMOD.DLL");
  ASSERT_NE(module, nullptr);
  for (const char* name : {"testmod", "TestMod.Dll", "C:\\WINDOWS\\SYSTEM\\testmod.dll", "D:/elsewhere/TESTMOD"})
    EXPECT_EQ(LoadLibrary(name), module) << name;

  EXPECT_EQ(Call(GetProcAddress(module, "Twice"), 21), 42);
  // Ordinal 3 reaches Twice, so 4 gives 8.
  EXPECT_EQ(Call(GetProcAddress(module, MAKEINTRESOURCE(3)), 4), 8);
  EXPECT_EQ(Call(GetProcAddress(module, MAKEINTRESOURCE(7)), 4), -4);

  // Names are exact; an ordinal nobody exports, 0 included, is missing.
  for (const char* name : {"twice", "Twic", MAKEINTRESOURCE(8), MAKEINTRESOURCE(0)}) {
    // Cleared first so that the error checked next can only have come from this call.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  // A final "." means no extension, so that is another module.
  for (const char* name : {"TESTMOD.", "TESTMOD.EXE", "OTHER.DLL", ""}) {
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND) << name;
  }
}

TEST_F(BuiltIn, HandlesAreCountedAndInvalidAfterTheLastFree) {
  TempMachine machine;
  HMODULE module = LoadLibrary("testmod");
  ASSERT_EQ(LoadLibrary("testmod"), module);
  EXPECT_TRUE(FreeLibrary(module));
  // Two loads set the count to 2, and one free leaves it at 1, so the handle still works.
  EXPECT_NE(GetProcAddress(module, "Twice"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
  // The second free brings the count to zero, and the handle no longer resolves anything.
  EXPECT_EQ(GetProcAddress(module, "Twice"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FreeLibrary(module));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // A new load gets a new handle; unregistering the module invalidates it.
  HMODULE again = LoadLibrary("testmod");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, module);
  UnregisterBuiltInModule("TestMod");
  EXPECT_EQ(GetProcAddress(again, "Twice"), nullptr);
  EXPECT_EQ(LoadLibrary("testmod"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(BuiltIn, ProfileMakesTheModuleOrSingleExportsMissing) {
  {
    // The fault key names the module in upper case with its extension, yet a lower-case load with
    // a directory and no extension is still refused.
    TempMachine machine("win98", {{"Faults", "MissingModule.TESTMOD.DLL", "1"}});
    EXPECT_EQ(LoadLibrary("c:\\windows\\system\\testmod"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  }
  // An export is made missing by its name, or by '#' followed by its ordinal.
  TempMachine machine("win98", {{"Faults", "MissingExport.TESTMOD.DLL.Twice", "1"},
                                {"Faults", "MissingExport.TESTMOD.DLL.#7", "1"}});
  HMODULE module = LoadLibrary("testmod");
  ASSERT_NE(module, nullptr);
  for (const char* name : {"Twice", MAKEINTRESOURCE(7)}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  // The same function by its ordinal is another entry point.
  EXPECT_EQ(Call(GetProcAddress(module, MAKEINTRESOURCE(3)), 5), 10);
  FreeLibrary(module);
}

bool HostLoaded(const std::string& path) {
  // RTLD_NOLOAD only asks whether the object is already mapped, and the handle is closed at once
  // so that the check adds no reference of its own.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) ::dlclose(handle);
  return handle != nullptr;
}

TEST(HostLibrary, LoadedByWindowsPathCalledAndReleased) {
  TempMachine machine;
  std::string path = WindowsPathOfHost(TEST_LIBRARY_PATH);
  ASSERT_EQ(path.substr(0, 3), "Z:\\");
  HMODULE module = LoadLibrary(path.c_str());
  ASSERT_NE(module, nullptr) << path << " error " << GetLastError();
  // Path components resolve without regard to case: the same module.
  EXPECT_EQ(LoadLibrary(rtl::AnsiUpperCase(path).c_str()), module);
  FARPROC answer = GetProcAddress(module, "TestLibraryAnswer");
  ASSERT_NE(answer, nullptr);
  // TestLibraryAnswer returns 2x+1, so 20 gives 41.
  EXPECT_EQ(Call(answer, 20), 41);
  EXPECT_EQ(GetProcAddress(module, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(1)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

  EXPECT_TRUE(FreeLibrary(module));
  // One of the two frees leaves the host object mapped; only the last free unmaps it.
  EXPECT_TRUE(HostLoaded(TEST_LIBRARY_PATH));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_FALSE(HostLoaded(TEST_LIBRARY_PATH));
}

TEST(HostLibrary, BareNameSearchMissingFilesAndFaults) {
  // The fault key matches the bare name "answer" once ".DLL" is added, so the module loads but its
  // export is missing.
  TempMachine machine("win98", {{"Faults", "MissingExport.ANSWER.DLL.TestLibraryAnswer", "1"}});
  char system[MAX_PATH];
  ASSERT_GT(GetSystemDirectory(system, sizeof system), 0u);
  std::filesystem::copy_file(TEST_LIBRARY_PATH, machine.Host(std::string(system) + "\\Answer.dll"));
  // This file starts with "MZ" but is no shared object, so it is reported as a bad format rather
  // than as not found.
  std::ofstream(machine.Host(std::string(system) + "\\NOTALIB.DLL")) << "MZ not a shared object";

  // A bare name is looked for in the system directory, ".DLL" added.
  HMODULE module = LoadLibrary("answer");
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_EQ(GetProcAddress(module, "TestLibraryAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(module));

  struct Case {
    const char* name;
    DWORD error;
  } cases[] = {
      {"notalib", ERROR_BAD_EXE_FORMAT},
      {"missing", ERROR_MOD_NOT_FOUND},
      {"C:\\NoSuchDir\\answer.dll", ERROR_MOD_NOT_FOUND},
      {"C:\\WINDOWS\\SYSTEM.", ERROR_MOD_NOT_FOUND},  // a directory
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibrary(c.name), nullptr) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
}

}  // namespace
