// definition_text --code-page N --licence TEXT DEFINITION OUTPUT: writes OUTPUT, the
// definition with the licence text put in (see definition_text.h); the build runs it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "rtl/codepage.h"
#include "tools/definition_text/definition_text.h"

namespace {

// Reads the whole file as bytes, CR included; false when the file could not be opened or read.
bool Read(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  text = data.str();
  return static_cast<bool>(in);
}

// Every failure prints one line under the tool's name and gives status 1.
int Fail(const std::string& what) {
  std::fprintf(stderr, "definition_text: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments have fixed places: argv[2] is the code page, argv[4] the licence, argv[5] the
  // definition and argv[6] the output.
  if (argc != 7 || std::string(argv[1]) != "--code-page" || std::string(argv[3]) != "--licence")
    return Fail("usage: definition_text --code-page N --licence TEXT DEFINITION OUTPUT");
  // Text that is no number parses as 0, so the known-code-page check below is what refuses it.
  const unsigned codePage = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  if (!rtl::IsKnownCodePage(codePage)) return Fail(std::string("unknown code page ") + argv[2]);
  std::string licence, definition;
  if (!Read(argv[4], licence)) return Fail(std::string("cannot read ") + argv[4]);
  if (!Read(argv[5], definition)) return Fail(std::string("cannot read ") + argv[5]);
  std::string output;
  try {
    output = definition_text::WithLicence(definition, licence, codePage);
  } catch (const definition_text::Error& e) {
    return Fail(std::string(argv[4]) + " into " + argv[5] + ": " + e.what());
  }
  // The output is only opened once WithLicence has succeeded, so a refused input writes nothing;
  // binary mode keeps the "\n" line ends as they are.
  std::ofstream out(argv[6], std::ios::binary | std::ios::trunc);
  out << output;
  // The flush shows whether the open or a write failed.
  if (!out.flush()) return Fail(std::string("cannot write ") + argv[6]);
  return 0;
}
