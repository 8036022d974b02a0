/*
 * Owns each object in a mutex-guarded map keyed by its handle value. Values start at 4 and each
 * new handle takes the next multiple of 4, so a closed value is not handed out again.
 */
#include "win/handles.h"

#include <cstdint>
#include <map>
#include <mutex>

#include "win/last_error.h"

namespace win {

namespace {
std::mutex tableMutex;
std::map<uintptr_t, std::unique_ptr<HandleObject>> table;
uintptr_t nextHandle = 4;  // multiples of 4, as Windows gives them
}  // namespace

HANDLE AddHandle(std::unique_ptr<HandleObject> object) {
  std::lock_guard<std::mutex> lock(tableMutex);
  uintptr_t value = nextHandle;
  nextHandle += 4;
  table[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

HandleObject* FindHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(tableMutex);
  auto it = table.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.end() ? nullptr : it->second.get();
}

BOOL CloseHandle(HANDLE handle) {
  std::unique_ptr<HandleObject> object;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    auto it = table.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Moving the object out lets its destructor run after the unlock, so a destructor that closes
    // other handles does not lock the non-recursive mutex twice.
    object = std::move(it->second);
    table.erase(it);
  }
  return TRUE;  // the object is released here, outside the lock
}

void CloseAllHandles() {
  std::map<uintptr_t, std::unique_ptr<HandleObject>> all;
  {
    std::lock_guard<std::mutex> lock(tableMutex);
    // The swap empties the table under the lock, and the objects are destroyed unlocked when all
    // leaves scope.
    all.swap(table);
  }
}

}  // namespace win
