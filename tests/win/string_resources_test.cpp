/*
 * Tests LoadString on the machine's built-in modules. A module loaded by file name, by base name
 * or by full system path, in any letter case, carries its own string table, and failures clear the
 * caller's buffer and set the last error.
 */
#include "win/string_resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/common/temp_machine.h"
#include "win/last_error.h"
#include "win/libraries.h"

namespace {

using tests::TempMachine;
using namespace win;

TEST(StringResources, BuiltInModulesCarryTheirStrings) {
  TempMachine machine;
  struct Case {
    const char* module;
    UINT id;
    const char* text;
  } cases[] = {{"comdlg32.dll", 703, "New Folder"},
               {"SHELL32", 8977, "Name of the new folder:"},
               {"C:\\WINDOWS\\SYSTEM\\shell32.dll", 9248, "Choose a folder:"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    HMODULE module = LoadLibrary(c.module);
    ASSERT_NE(module, nullptr);
    char buffer[64];
    // The return value counts characters without the terminator.
    EXPECT_EQ(LoadString(module, c.id, buffer, sizeof buffer), static_cast<int>(std::string(c.text).size()));
    EXPECT_STREQ(buffer, c.text);
    FreeLibrary(module);
  }
}

TEST(StringResources, AMissingStringOrASmallBuffer) {
  TempMachine machine;
  HMODULE shell = LoadLibrary("SHELL32.DLL");
  HMODULE comdlg = LoadLibrary("COMDLG32.DLL");
  ASSERT_NE(shell, nullptr);
  char buffer[64] = "stale";

  SetLastError(0);
  EXPECT_EQ(LoadString(shell, 703, buffer, sizeof buffer), 0);  // COMDLG32's id, not SHELL32's
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);

  // A 4-byte buffer gets three characters and the terminator; a 1-byte buffer holds only the
  // terminator and returns 0.
  EXPECT_EQ(LoadString(comdlg, 703, buffer, 4), 3);
  EXPECT_STREQ(buffer, "New");
  EXPECT_EQ(LoadString(comdlg, 703, buffer, 1), 0);
  EXPECT_STREQ(buffer, "");

  FreeLibrary(comdlg);
  std::strcpy(buffer, "stale");
  SetLastError(0);
  // After FreeLibrary the handle is invalid, yet the buffer is still cleared.
  EXPECT_EQ(LoadString(comdlg, 703, buffer, sizeof buffer), 0);  // released
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  FreeLibrary(shell);
}

TEST(StringResources, AModuleMadeMissingCannotBeLoaded) {
  // The fault switch makes only SHELL32.DLL unloadable. A null module does not hold SHELL32's
  // string, while COMDLG32 still loads.
  TempMachine machine("win98", {{"Faults", "MissingModule.SHELL32.DLL", "1"}});
  EXPECT_EQ(LoadLibrary("shell32.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  char buffer[16] = "stale";
  EXPECT_EQ(LoadString(nullptr, 9248, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  HMODULE comdlg = LoadLibrary("COMDLG32.DLL");
  ASSERT_NE(comdlg, nullptr);
  EXPECT_GT(LoadString(comdlg, 703, buffer, sizeof buffer), 0);
  FreeLibrary(comdlg);
}

}  // namespace
