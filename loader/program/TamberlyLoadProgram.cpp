// The loader program, the head of setup.exe: unpacks the installation program and
// starts it (loader/routines_Loader.h). It starts the class library's object model
// alone, as it shows no forms and so links none, and not the archive library, whose
// start-up registers classes for definitions, which it does not read.
#include <cstdio>

#include "loader/routines_Loader.h"
#include "rtl/exceptions.h"
#include "support/module.h"
#include "vcl/module.h"
#include "vcl/parameters.h"
#include "win/module.h"

int main() {
  try {
    rtl::ModuleChain modules({rtl::Module(), win::Module(), vcl::ObjectsModule(), support::Module()});
    std::vector<rtl::AnsiString> arguments;
    for (int i = 1; i <= vcl::ParamCount(); ++i) arguments.push_back(vcl::ParamStr(i));
    return loader::RunLoader(vcl::ParamStr(0), arguments);
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
}
