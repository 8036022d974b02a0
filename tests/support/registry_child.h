// The child mode of the support test program for reading the registry from another
// process: --registry-read ROOT KEY IDENT REPORT appends RegReadString of the value
// (or "<default>") to REPORT.
#pragma once

namespace tests {

inline constexpr const char* kRegistryReadSwitch = "--registry-read";
int RunRegistryRead(int argc, char** argv);

}  // namespace tests
