// The loader program, the head of setup.exe: unpacks the installation program and
// starts it (loader/routines_Loader.h). It reads no definition, so it registers no
// classes: it starts neither the class library's registry nor the archive library,
// and of the support library only its routines.
#include <cstdio>

#include "loader/routines_Loader.h"
#include "rtl/exceptions.h"
#include "support/module.h"
#include "vcl/parameters.h"
#include "win/module.h"

int main() {
  try {
    rtl::ModuleChain modules({rtl::Module(), win::Module(), support::RoutinesModule()});
    std::vector<rtl::AnsiString> arguments;
    for (int i = 1; i <= vcl::ParamCount(); ++i) arguments.push_back(vcl::ParamStr(i));
    return loader::RunLoader(vcl::ParamStr(0), arguments);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
}
