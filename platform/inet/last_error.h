// The calling thread's last error, as Windows keeps it.
#pragma once
#include "inet/wininet.h"

namespace inet {

DWORD GetLastError();
void SetLastError(DWORD error);

}  // namespace inet
