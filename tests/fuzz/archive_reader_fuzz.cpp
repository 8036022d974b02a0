/*
 * Fuzz entry point that hands each input to FuzzArchiveReader.
 */
#include "tests/fuzz/archive_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzArchiveReader(data, size); }
