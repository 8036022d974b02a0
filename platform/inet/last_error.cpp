/*
 * Keeps one last-error value per thread; the two accessors read and write it.
 */
#include "inet/last_error.h"

namespace inet {

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

}  // namespace inet
