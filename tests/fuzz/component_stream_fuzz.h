// The component-stream reader fed from memory: the text is read into a root of the
// class-library test fixtures (every property kind: numbers, sets, enumerations,
// colours, fonts, string lists, collections, references, events, defined and binary
// properties, nested and freed components). What the reader accepts and the writer
// writes must read back and write the same text again.
// Shared by the fuzz target and by the replay test of its corpus and crashes.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>

#include "rtl/exceptions.h"
#include "tests/vcl/fixtures.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "vcl/writer.h"

namespace component_stream_fuzz {

// Reads text into a new root; nullptr when the reader refuses it.
inline fixtures::TTestRoot* Read(const std::string& text) {
  vcl::TMemoryStream* stream = vcl::TMemoryStream::Create();
  stream->WriteString(text);
  stream->SetPosition(0);
  fixtures::TTestRoot* root = fixtures::TTestRoot::Create(nullptr);
  try {
    vcl::ReadComponentText(*stream, root);
  } catch (const rtl::Exception&) {
    vcl::Free(root);
    root = nullptr;
  }
  vcl::Free(stream);
  return root;
}

// The root's text; false when the writer refuses a value.
inline bool Write(fixtures::TTestRoot* root, std::string& text) {
  vcl::TMemoryStream* stream = vcl::TMemoryStream::Create();
  bool written = true;
  try {
    vcl::WriteComponentText(*stream, root);
    stream->SetPosition(0);
    text = stream->ReadRemaining();
  } catch (const rtl::Exception&) {
    written = false;
  }
  vcl::Free(stream);
  return written;
}

}  // namespace component_stream_fuzz

inline int FuzzComponentStream(const uint8_t* data, size_t size) {
  using namespace component_stream_fuzz;
  static const bool registered = (fixtures::RegisterFixtureClasses(), true);
  (void)registered;
  fixtures::TTestRoot* first = Read(std::string(reinterpret_cast<const char*>(data), size));
  std::string text;
  const bool written = first && Write(first, text);
  vcl::Free(first);
  if (written) {
    fixtures::TTestRoot* second = Read(text);
    if (!second) std::abort();  // the writer wrote what its reader refuses
    std::string again;
    if (!Write(second, again) || again != text) std::abort();
    vcl::Free(second);
  }
  fixtures::trace.clear();
  return 0;
}
