/*
 * Turns a failing HRESULT into an EOleSysError that carries the code and its system message.
 */
#include "vcl/com_obj.h"

namespace vcl {

void OleCheck(win::HRESULT result) {
  if (win::Failed(result)) throw EOleSysError(win::ComErrorMessage(result), result);
}

}  // namespace vcl
