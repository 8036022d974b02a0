/*
 * Fuzz entry point that hands each libFuzzer input to the shared trailer check.
 */
#include "tests/fuzz/setup_trailer_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzSetupTrailer(data, size); }
