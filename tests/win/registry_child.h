// The child mode of the win test program used by the registry's multi-process tests:
//   --registry-child write PATH COUNT REPORT  writes values "v<i>" = "value <i>" under
//     HKEY_LOCAL_MACHINE\PATH (COUNT 0: until killed), appending i to REPORT after each
//     write returned;
//   --registry-child read PATH NAME REPORT    appends the string value NAME to REPORT.
#pragma once

namespace tests {

inline constexpr const char* kRegistryChildSwitch = "--registry-child";
int RunRegistryChild(int argc, char** argv);

}  // namespace tests
