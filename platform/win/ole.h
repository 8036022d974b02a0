// OLE initialisation of the calling thread, counted as Windows counts it: the first
// OleInitialize of a thread returns S_OK, later ones S_FALSE; every call is matched by
// an OleUninitialize.
#pragma once
#include <cstdint>

#include "win/types.h"

namespace win {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;

HRESULT OleInitialize(void* reserved);
void OleUninitialize();
// How often the calling thread has initialised OLE and not yet uninitialised it.
int OleInitCount();

}  // namespace win
