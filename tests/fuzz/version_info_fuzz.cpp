/*
 * Fuzz entry point passing each libFuzzer input to the shared version-info check.
 */
#include "tests/fuzz/version_info_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzVersionInfo(data, size);
}
