// The entry points of WININET.DLL by name, as a loader of this machine offers them.
#pragma once

namespace inet {

using EntryPoint = void (*)();

// The entry point of that name (exact case, as GetProcAddress takes it), or nullptr.
EntryPoint FindEntryPoint(const char* name);

}  // namespace inet
