/*
 * Counts each thread's OLE initialisations: only the first returns S_OK, and an unmatched
 * OleUninitialize leaves zero.
 */
#include "win/ole.h"

namespace win {

namespace {
thread_local int initCount = 0;
}

HRESULT OleInitialize(void*) { return ++initCount == 1 ? S_OK : S_FALSE; }

void OleUninitialize() {
  if (initCount > 0) --initCount;
}

int OleInitCount() { return initCount; }

}  // namespace win
