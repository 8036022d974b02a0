// Feeds a fuzz target's corpus and every crash it ever found (tests/fuzz/corpus/TARGET
// and tests/fuzz/crashes/TARGET) to its entry point, so that a mended fault stays
// mended. Returns the number of inputs fed; each one must return 0.
#pragma once
#include <cstddef>
#include <cstdint>

size_t ReplayFuzzInputs(const char* target, int (*entry)(const uint8_t* data, size_t size));
