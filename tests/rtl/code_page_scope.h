// Sets the process's ANSI code page for one test and restores it afterwards.
#pragma once
#include "rtl/settings.h"

class CodePageScope {
public:
  explicit CodePageScope(unsigned ansi) : ansi_(rtl::GetACP()), oem_(rtl::GetOEMCP()) {
    rtl::SetCodePages(ansi, oem_);
  }
  ~CodePageScope() { rtl::SetCodePages(ansi_, oem_); }
  CodePageScope(const CodePageScope&) = delete;
  CodePageScope& operator=(const CodePageScope&) = delete;

private:
  unsigned ansi_, oem_;
};
