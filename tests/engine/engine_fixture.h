// Shared pieces of the install engine tests: a temporary machine with a form that
// owns the install objects, and a probe install object whose registered type is set
// per object and which records the events it hears.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallObject.h"
#include "tests/common/temp_machine.h"
#include "vcl/forms.h"
#include "vcl/sysutils_files.h"

namespace tests {

class TProbe : public engine::TInstallObject {
  VCL_CLASS(TProbe, engine::TInstallObject)
public:
  int RegisteredType() override { return Rank; }
  void HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) override;
  void Install() override;

  int Rank = engine::rtFile;
  std::vector<std::string>* Log = nullptr;  // "Name:code" per event, "Name:install"
  std::function<void()> OnHear;              // run once, after the next event is logged
};

// The program's command line becomes its file followed by arguments.
void SetCommandLine(const std::string& arguments);

// Reads a component-stream text into root.
void ReadText(const std::string& text, vcl::TComponent* root);

class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCommandLine("");
    vcl::SetCurrentDir("C:\\");
    Form = vcl::TCustomForm::CreateNew<vcl::TForm>(nullptr);
  }
  void TearDown() override { vcl::Free(Form); }

  // A probe owned by the form, walked by its container when walked is set.
  TProbe* Probe(const std::string& name, int rank, engine::TInstallContainer* container = nullptr,
                bool walked = false);
  engine::TCustomInstall* Driver(const std::string& productName = "Product");
  // Reads a component-stream text into Form.
  void ReadIntoForm(const std::string& text);

  TempMachine Machine{"nt4"};
  vcl::TForm* Form = nullptr;
  std::vector<std::string> Log;
};

// Writes content to a new file of the machine, making its directory.
void Put(const std::string& path, const std::string& content);

// The first 256 bytes of a file of the machine; "<missing>" when it cannot be opened.
std::string FileContent(const std::string& path);

// Names of the helpers of container, in order.
std::vector<std::string> HelperNames(engine::TInstallContainer* container);

}  // namespace tests
