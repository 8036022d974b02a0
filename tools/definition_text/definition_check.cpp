// definition_check DEFINITION MAKERS_FILE: reads DEFINITION into the installation
// program's main form as the program does, so that the build refuses a definition
// the program could not load. Nothing runs: the reading stops before Loaded, where
// the install driver would start its job. An error names MAKERS_FILE, the file the
// maker wrote, whose lines DEFINITION keeps (definition_text puts the licence on
// one line). Run headless.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "archive/module.h"
#include "engine/module.h"
#include "inet/module.h"
#include "rtl/codepage.h"
#include "rtl/exceptions.h"
#include "rtl/settings.h"
#include "support/module.h"
#include "translator/module.h"
#include "vcl/module.h"
#include "vcl/owned.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "win/module.h"
#include "wizard/Kelbo1.h"
#include "wizard/module.h"

namespace {

// Reads the text into a form made without a definition of its own; the components
// are freed with it, none having had its Loaded.
void Read(const std::string& text) {
  vcl::RegisterClass(wizard::TInstalator::StaticClass());
  vcl::ScopeGuard unregister([] { vcl::UnregisterClass(wizard::TInstalator::StaticClass()); });
  vcl::Owned<wizard::TInstalator> form(vcl::TCustomForm::CreateNew<wizard::TInstalator>(nullptr));
  vcl::Owned<vcl::TMemoryStream> stream(vcl::TMemoryStream::Create());
  stream->Write(text.data(), static_cast<int64_t>(text.size()));
  stream->SetPosition(0);
  vcl::Owned<vcl::TReader> reader(vcl::TReader::Create(*stream));
  vcl::LoadSession session;
  try {
    reader->ReadRootComponent(form.get(), &session);
  } catch (...) {
    session.Abandon();
    throw;
  }
  session.Abandon();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: definition_check DEFINITION MAKERS_FILE\n");
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    std::fprintf(stderr, "definition_check: cannot read %s\n", argv[1]);
    return 1;
  }
  try {
    rtl::ModuleChain modules({rtl::Module(), win::Module(), inet::Module(), vcl::Module(), support::Module(),
                              archive::Module(), translator::Module(), engine::Module(), wizard::Module()});
    Read(text.str());
  } catch (const rtl::Exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[2], rtl::ToUtf8(e.Message(), rtl::GetACP()).c_str());
    return 1;
  }
  return 0;
}
