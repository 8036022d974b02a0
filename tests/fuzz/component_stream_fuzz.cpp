#include "tests/fuzz/component_stream_fuzz.h"
#include "vcl/internal.h"

// The target links only the stream classes, not the whole class library, so it makes
// the class registry that the library's start-up would make.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vcl::detail::classRegistry = new std::map<vcl::AnsiString, vcl::TClass>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzComponentStream(data, size); }
