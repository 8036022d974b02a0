// Whole programs and real windows: every test here runs against a virtual X
// server of its own, started before the libraries so that the display opens on it.
#include <cstring>
#include <memory>

#include "archive/module.h"
#include "engine/module.h"
#include "inet/module.h"
#include "support/module.h"
#include "tests/common/test_main.h"
#include "tests/common/xvfb_server.h"
#include "translator/module.h"
#include "vcl/module.h"
#include "vcl/resources.h"
#include "win/module.h"
#include "wizard/module.h"

int main(int argc, char** argv) {
  RegisterProgramResources();
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  std::unique_ptr<tests::XvfbServer> xvfb;
  if (!listing) {
    xvfb = std::make_unique<tests::XvfbServer>();
    xvfb->Use();
  }
  return RunAllTests(argc, argv,
                     {rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                      archive::Module(), translator::Module(), engine::Module(), wizard::Module()});
}
