/*
 * Fuzz entry point that passes each input to FuzzRemoteFileList's checks.
 */
#include "tests/fuzz/remote_file_list_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FuzzRemoteFileList(data, size); }
