// For test programs whose definition a test writes: registers the text file that
// TEST_SETUP_DEFINITION names (a host path) as the named RCDATA resource, before the
// main form reads it. Programs using it link the class library.
#pragma once
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "vcl/resources.h"

namespace tests {

inline void RegisterDefinitionFromFile(const char* resourceName) {
  static std::string definition;
  static vcl::TResourceEntry entries[1];
  static vcl::TResourceTable table{entries, nullptr, false};
  const char* path = std::getenv("TEST_SETUP_DEFINITION");
  std::ifstream in(path ? path : "", std::ios::binary);
  definition.assign(std::istreambuf_iterator<char>(in), {});
  entries[0] = {resourceName, "RCDATA", reinterpret_cast<const unsigned char*>(definition.data()), definition.size()};
  vcl::RegisterResourceTable(table);
}

}  // namespace tests
