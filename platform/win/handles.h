// Windows handles: opaque pointer-sized values naming objects of the layer (open
// files, searches, processes) in a process-wide table.
#pragma once
#include <memory>

#include "win/types.h"

namespace win {

class HandleObject {
public:
  virtual ~HandleObject() = default;
};

HANDLE AddHandle(std::unique_ptr<HandleObject> object);
HandleObject* FindHandle(HANDLE handle);
template <class T>
T* FindHandleOf(HANDLE handle) {
  return dynamic_cast<T*>(FindHandle(handle));
}
// Releases the object; false and ERROR_INVALID_HANDLE for an unknown handle.
BOOL CloseHandle(HANDLE handle);
void CloseAllHandles();  // at shutdown

}  // namespace win
