// WININET.DLL as a built-in module of the machine's library loader (win/libraries.h):
// registered while the layer runs, its entry points found by GetProcAddress.
#pragma once

namespace inet {

void RegisterWinInetModule();
void UnregisterWinInetModule();

}  // namespace inet
