// The class library's COM error: an HRESULT that reports a failure, raised by
// OleCheck with the system's text of the code.
#pragma once
#include "rtl/exceptions.h"
#include "win/shell_link.h"

namespace vcl {

class EOleSysError : public rtl::Exception {
public:
  EOleSysError(const rtl::AnsiString& message, win::HRESULT errorCode)
      : rtl::Exception(message), ErrorCode(errorCode) {}
  const char* ClassName() const noexcept override { return "EOleSysError"; }
  win::HRESULT ErrorCode;
};

// Raises EOleSysError when result reports a failure.
void OleCheck(win::HRESULT result);

}  // namespace vcl
