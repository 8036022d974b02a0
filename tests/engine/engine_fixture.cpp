/*
 * Helpers shared by the engine tests. TProbe is an install object that writes the events it hears
 * and its install calls into a log owned by the fixture. EngineTest builds probes, a driver named
 * Install1 and form contents read from component text. The free functions fake the process command
 * line, write and read small files, and list a container's helpers by name.
 */
#include "tests/engine/engine_fixture.h"

#include <utility>

#include <stdlib.h>

#include "vcl/file_stream.h"
#include "vcl/owned.h"
#include "vcl/reader.h"
#include "vcl/streams.h"
#include "win/system_info.h"

namespace tests {

VCL_CLASS_IMPLEMENT(TProbe);

// Each event is logged as name:code, followed by =text when the parameter is a TMessageParameter,
// for example Obj:5=abc. OnHear is cleared by std::exchange before it is called, so it runs once
// even if it causes another event.
void TProbe::HandleEvent(engine::TInstallContainer*, int code, vcl::TObject* po) {
  std::string text = po && po->Is<engine::TMessageParameter>() ? "=" + po->As<engine::TMessageParameter>()->Text : "";
  if (Log) Log->push_back(Name() + ":" + std::to_string(code) + text);
  if (OnHear) std::exchange(OnHear, nullptr)();
}

// The entry is logged before delegating, so it precedes any events the install itself causes.
void TProbe::Install() {
  if (Log) Log->push_back(Name() + ":install");
  TInstallObject::Install();
}

// All probes write to the fixture's single Log, so their entries interleave in call order; the
// container is set last, after name and rank.
TProbe* EngineTest::Probe(const std::string& name, int rank, engine::TInstallContainer* container, bool walked) {
  TProbe* probe = TProbe::Create(Form);
  probe->SetName(name);
  probe->Rank = rank;
  probe->Log = &Log;
  probe->ProcessedByContainer = walked;
  if (container) probe->SetContainer(container);
  return probe;
}

// The stream is rewound to 0 after writing so that reading starts at the text; Owned frees it
// afterwards.
void ReadText(const std::string& text, vcl::TComponent* root) {
  vcl::Owned<vcl::TMemoryStream> stream(vcl::TMemoryStream::Create());
  stream->WriteString(text);
  stream->SetPosition(0);
  vcl::ReadComponentText(*stream, root);
}

void EngineTest::ReadIntoForm(const std::string& text) { ReadText(text, Form); }

engine::TCustomInstall* EngineTest::Driver(const std::string& productName) {
  engine::TCustomInstall* driver = engine::TCustomInstall::Create(Form);
  driver->SetName("Install1");
  driver->Information()->ProductName = productName;
  return driver;
}

// Builds the quoted module path, plus a blank and the arguments only when there are any. It stores
// the line in an environment variable and has win take the command line from there.
void SetCommandLine(const std::string& arguments) {
  char module[win::MAX_PATH] = {};
  win::GetModuleFileName(nullptr, module, sizeof module);
  std::string line = "\"" + std::string(module) + "\"" + (arguments.empty() ? "" : " " + arguments);
  ::setenv("TAMBERLY_COMMAND_LINE", line.c_str(), 1);
  win::TakeCommandLineFromParent();
}

// ASSERT_NE in a void helper returns at once on failure, so nothing is written to an invalid
// handle.
void Put(const std::string& path, const std::string& content) {
  vcl::ForceDirectories(vcl::ExtractFileDir(path));
  win::HANDLE h = vcl::FileCreate(path);
  ASSERT_NE(h, win::INVALID_HANDLE_VALUE) << path;
  vcl::FileWrite(h, content.data(), static_cast<int>(content.size()));
  vcl::FileClose(h);
}

// Reads at most 256 bytes. A file that cannot be opened gives "<missing>", and a failed read gives
// an empty text.
std::string FileContent(const std::string& path) {
  win::HANDLE h = vcl::FileOpen(path, vcl::fmOpenRead | vcl::fmShareDenyNone);
  if (h == win::INVALID_HANDLE_VALUE) return "<missing>";
  char buffer[256];
  int n = vcl::FileRead(h, buffer, sizeof buffer);
  vcl::FileClose(h);
  return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::vector<std::string> HelperNames(engine::TInstallContainer* container) {
  std::vector<std::string> names;
  for (int i = 0; i < container->HelperCount(); ++i) names.push_back(container->Helpers(i)->Name());
  return names;
}

}  // namespace tests
