// An in-process server whose unregistration writes a marker file (the file named by
// UNREGISTER_MARKER in the environment) and calls the function whose address
// UNREGISTER_CALLBACK holds, so that a test sees the moment it is unregistered.
#include <stdlib.h>

#include <cstdint>
#include <fstream>

extern "C" long DllUnregisterServer() {
  if (const char* marker = ::getenv("UNREGISTER_MARKER")) std::ofstream(marker) << "unregistered\n";
  if (const char* callback = ::getenv("UNREGISTER_CALLBACK"))
    reinterpret_cast<void (*)()>(static_cast<uintptr_t>(std::strtoull(callback, nullptr, 10)))();
  return 0;
}
