// The program's parameters as Delphi gives them: ParamStr(0) is the program's file,
// 1 to ParamCount() the arguments of the Windows command line; "" beyond.
#pragma once
#include "rtl/strings.h"

namespace vcl {

using rtl::AnsiString;

int ParamCount();
AnsiString ParamStr(int index);

}  // namespace vcl
