// An in-process server whose registration writes a marker file (named by
// REGISTER_MARKER in the environment) and returns the number in REGISTER_RESULT (0
// when unset).
#include <stdlib.h>

#include <fstream>

extern "C" int DllRegisterServer() {
  if (const char* marker = ::getenv("REGISTER_MARKER")) std::ofstream(marker) << "registered\n";
  const char* result = ::getenv("REGISTER_RESULT");
  return result ? ::atoi(result) : 0;
}
