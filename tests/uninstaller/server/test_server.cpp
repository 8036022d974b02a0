// An in-process server whose unregistration writes a marker file beside the server
// (the file named by UNREGISTER_MARKER in the environment).
#include <stdlib.h>

#include <fstream>

extern "C" long DllUnregisterServer() {
  if (const char* marker = ::getenv("UNREGISTER_MARKER")) std::ofstream(marker) << "unregistered\n";
  return 0;
}
