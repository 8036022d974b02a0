// The class library's exception hierarchy. Exceptions are thrown by value and caught
// by reference; ClassName answers for the real class, as the class library's does.
#pragma once
#include <exception>
#include <string>

namespace rtl {

using AnsiString = std::string;

class Exception : public std::exception {
public:
  explicit Exception(AnsiString message, int helpContext = 0)
      : message_(std::move(message)), helpContext_(helpContext) {}
  const AnsiString& Message() const noexcept { return message_; }
  void SetMessage(AnsiString message) { message_ = std::move(message); }
  int HelpContext() const noexcept { return helpContext_; }
  void SetHelpContext(int helpContext) noexcept { helpContext_ = helpContext; }
  virtual const char* ClassName() const noexcept { return "Exception"; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  AnsiString message_;
  int helpContext_;
};

}  // namespace rtl

// Declares an exception class that adds nothing to its parent but its class name.
// The parent may be a qualified name (rtl::Exception).
#define RTL_DECLARE_EXCEPTION(Name, Parent)                                  \
  class Name : public Parent {                                               \
    using Inherited = Parent;                                                \
                                                                             \
  public:                                                                    \
    using Inherited::Inherited;                                              \
    const char* ClassName() const noexcept override { return #Name; }        \
  }

namespace rtl {

RTL_DECLARE_EXCEPTION(EAbort, Exception);
RTL_DECLARE_EXCEPTION(EConvertError, Exception);
RTL_DECLARE_EXCEPTION(EListError, Exception);
RTL_DECLARE_EXCEPTION(EStreamError, Exception);
RTL_DECLARE_EXCEPTION(EReadError, EStreamError);
RTL_DECLARE_EXCEPTION(EWriteError, EStreamError);
RTL_DECLARE_EXCEPTION(EFCreateError, EStreamError);
RTL_DECLARE_EXCEPTION(EFOpenError, EStreamError);
RTL_DECLARE_EXCEPTION(EInvalidOperation, Exception);
RTL_DECLARE_EXCEPTION(EComponentError, Exception);
RTL_DECLARE_EXCEPTION(EMathError, Exception);
RTL_DECLARE_EXCEPTION(EInvalidOp, EMathError);

// A failed system call: carries the Windows error code it reported.
class EOSError : public Exception {
public:
  EOSError(AnsiString message, unsigned errorCode)
      : Exception(std::move(message)), errorCode_(errorCode) {}
  unsigned ErrorCode() const noexcept { return errorCode_; }
  const char* ClassName() const noexcept override { return "EOSError"; }

private:
  unsigned errorCode_;
};

// A failed file operation of the class library's text and typed files: carries
// the Windows error code.
class EInOutError : public Exception {
public:
  EInOutError(AnsiString message, int errorCode)
      : Exception(std::move(message)), errorCode_(errorCode) {}
  int ErrorCode() const noexcept { return errorCode_; }
  const char* ClassName() const noexcept override { return "EInOutError"; }

private:
  int errorCode_;
};

// Raises EAbort with the class library's "Operation aborted" message.
[[noreturn]] void Abort();

}  // namespace rtl
