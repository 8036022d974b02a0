// The toolkit with the test build's loader in place of its size copy, so that the
// tests run the loader as this tree builds it (under the sanitizers in their build).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "tools/machine/toolkit.h"
#include "win/files.h"
#include "win/paths.h"

namespace tests {

inline void InstallToolkitWithTestBuildLoader() {
  machine_tool::InstallToolkit();
  const std::string target = std::string(machine_tool::kToolkitDirectory) + "\\TamberlyLoadProgram.exe";
  ASSERT_TRUE(win::CopyFile(win::WindowsPathOfHost(LOADER_PROGRAM).c_str(), target.c_str(), win::FALSE));
}

}  // namespace tests
