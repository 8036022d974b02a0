/*
 * Runs the machine command named by argv while the rtl and win modules are in place. An
 * rtl::Exception is printed and gives status 1.
 */
#include <iostream>

#include "rtl/exceptions.h"
#include "rtl/module.h"
#include "tools/machine/machine_commands.h"
#include "win/module.h"

int main(int argc, char** argv) {
  try {
    rtl::ModuleChain modules({rtl::Module(), win::Module()});
    return machine_tool::RunMachineCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
  } catch (const rtl::Exception& e) {
    std::cerr << "machine: " << e.Message() << "\n";
    return 1;
  }
}
