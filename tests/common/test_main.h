// The shared main of the test programs: starts the libraries a program needs in
// layering order, runs every test, and shuts them down in reverse.
#pragma once
#include <vector>

#include "rtl/module.h"

int RunAllTests(int argc, char** argv, std::vector<rtl::ModuleEntry> modules);
