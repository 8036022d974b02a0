/*
 * Keeps one shared library handle. Each wrapper looks up its entry point on every call and returns
 * DBIERR_NOTINITIALIZED when the handle or entry is missing.
 */
#include "vcl/bde.h"

#include "win/libraries.h"

namespace vcl {

namespace {

win::HMODULE library = nullptr;

template <class F> F Entry(const char* name) {
  return library ? reinterpret_cast<F>(win::GetProcAddress(library, name)) : nullptr;
}

}  // namespace

DBIResult DbiInit(void* environment) {
  // Loaded only once; later calls reuse the handle.
  if (!library) library = win::LoadLibrary("IDAPI32.DLL");
  auto init = Entry<DbiInitFnProc>("DbiInitFn");
  return init ? init(DBIINTFVER, environment) : DBIERR_NOTINITIALIZED;
}

DBIResult DbiDeleteAlias(hDBIDb database, const char* alias) {
  auto deleteAlias = Entry<DbiDeleteAliasProc>(win::MAKEINTRESOURCE(kDbiDeleteAliasOrdinal));
  return deleteAlias ? deleteAlias(database, alias) : DBIERR_NOTINITIALIZED;
}

DBIResult DbiCfgSave(hDBIDb database, const char* fileName, bool persistent) {
  auto save = Entry<DbiCfgSaveProc>(win::MAKEINTRESOURCE(kDbiCfgSaveOrdinal));
  return save ? save(database, fileName, persistent ? -1 : 0) : DBIERR_NOTINITIALIZED;
}

DBIResult DbiExit() {
  auto exit = Entry<DbiExitProc>("DbiExit");
  // The exit entry lives in the library, so it runs before FreeLibrary. Clearing the handle makes
  // later calls report not initialised.
  DBIResult result = exit ? exit() : DBIERR_NOTINITIALIZED;
  if (library) win::FreeLibrary(library);
  library = nullptr;
  return result;
}

}  // namespace vcl
