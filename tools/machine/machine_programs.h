// What Add/Remove Programs does on the machine: the products listed under Windows'
// uninstall list (each key with a "DisplayName" and an "UninstallString"), and
// running a product's uninstall command.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace machine_tool {

// machine programs: one line per product, its display name, a tab and its command.
int ListPrograms(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// machine uninstall NAME: runs the command of the product displayed as NAME (without
// regard to case) as its Windows command line, waits for it and returns its status.
int UninstallProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace machine_tool
