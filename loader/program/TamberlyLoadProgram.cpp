// The loader program, the head of setup.exe: unpacks the installation program and
// starts it (loader/routines_Loader.h).
#include <cstdio>

#include "archive/module.h"
#include "loader/routines_Loader.h"
#include "rtl/exceptions.h"
#include "support/module.h"
#include "vcl/application.h"
#include "vcl/module.h"
#include "win/module.h"

int main() {
  try {
    rtl::ModuleChain modules({rtl::Module(), win::Module(), vcl::Module(), support::Module(), archive::Module()});
    std::vector<rtl::AnsiString> arguments;
    for (int i = 1; i <= vcl::ParamCount(); ++i) arguments.push_back(vcl::ParamStr(i));
    return loader::RunLoader(vcl::ParamStr(0), arguments);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
}
