// The toolkit with the test build's loader in place of its size copy, so that the
// tests run the loader as this tree builds it (under the sanitizers in their build).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/types_Distribution.h"
#include "tools/machine/toolkit.h"
#include "win/files.h"
#include "win/paths.h"

namespace tests {

// The loader's path in the machine's toolkit directory.
inline std::string ToolkitLoaderPath() {
  return std::string(machine_tool::kToolkitDirectory) + "\\" + engine::kLoaderProgramName;
}

inline void InstallToolkitWithTestBuildLoader() {
  machine_tool::InstallToolkit();
  ASSERT_TRUE(win::CopyFile(win::WindowsPathOfHost(LOADER_PROGRAM).c_str(), ToolkitLoaderPath().c_str(), win::FALSE));
}

}  // namespace tests
