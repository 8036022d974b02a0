// Opening a shortcut as the shell does when a user opens it: a .LNK file starts its
// target with the link's arguments in the link's working directory; a .URL file is
// named with the address it points to, since the machine has no web browser.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace machine_tool {

bool IsShortcut(const std::string& path);  // a .LNK or .URL name
// machine run SHORTCUT [ARGS...]: the target's exit status (ARGS follow the link's
// own arguments); 127 when the link or its target cannot be started, 1 for a .URL.
int OpenShortcut(const std::string& path, const std::vector<std::string>& arguments, std::ostream& out,
                 std::ostream& err);

}  // namespace machine_tool
