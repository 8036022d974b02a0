// The class library's binding of the BDE: IDAPI32 is loaded at run time on the first
// DbiInit, which binds DbiInitFn and DbiExit by name and the other functions by their
// export ordinals; DbiExit releases the library again. Without the library, or
// without an entry point, a call returns DBIERR_NOTINITIALIZED and does nothing.
#pragma once
#include <cstdint>

namespace vcl {

using DBIResult = uint16_t;
using hDBIDb = void*;
constexpr DBIResult DBIERR_NONE = 0;
constexpr DBIResult DBIERR_NOTINITIALIZED = 0x2102;
constexpr uint32_t DBIINTFVER = 500;  // the interface version DbiInit asks for

// The library's entry points as the binding calls them.
using DbiInitFnProc = DBIResult (*)(uint32_t version, void* environment);
using DbiExitProc = DBIResult (*)();
using DbiDeleteAliasProc = DBIResult (*)(hDBIDb database, const char* alias);
using DbiCfgSaveProc = DBIResult (*)(hDBIDb database, const char* fileName, int persistent);
constexpr uint16_t kDbiDeleteAliasOrdinal = 1211;
constexpr uint16_t kDbiCfgSaveOrdinal = 400;

DBIResult DbiInit(void* environment);
DBIResult DbiDeleteAlias(hDBIDb database, const char* alias);  // alias in the OEM code page
DBIResult DbiCfgSave(hDBIDb database, const char* fileName, bool persistent);
DBIResult DbiExit();

}  // namespace vcl
