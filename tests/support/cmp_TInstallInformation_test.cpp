/*
 * Checks the preset texts of the install information object. It also checks that a component text
 * fills its fields through a published Information property using dotted names, and that Assign
 * carries the values it read into another instance.
 */
#include "support/cmp_TInstallInformation.h"

#include <gtest/gtest.h>

#include "vcl/component.h"
#include "vcl/reader.h"
#include "vcl/streams.h"

namespace {

using support::TInstallInformation;

// A component publishing an Information sub-object, as the install driver does.
class TInformationHolder : public vcl::TComponent {
  VCL_CLASS(TInformationHolder, vcl::TComponent)
public:
  void Construct(vcl::TComponent* owner) override {
    vcl::TComponent::Construct(owner);
    // Information is created here and freed in Destroy, so the holder owns it for its whole life
    // and the reader finds an existing object to fill.
    Information = TInstallInformation::Create();
  }
  void Destroy() override {
    vcl::FreeAndNil(Information);
    vcl::TComponent::Destroy();
  }
  TInstallInformation* Information;
};

// Registering Information as a published property lets the reader resolve the dotted Information.*
// names in the text below.
VCL_CLASS_IMPLEMENT(TInformationHolder, vcl::Property<&TInformationHolder::Information>("Information"));

TEST(InstallInformation, DefaultsAndTheStoredDefinition) {
  TInstallInformation* fresh = TInstallInformation::Create();
  EXPECT_EQ(fresh->CompanyName, "My Company");
  EXPECT_EQ(fresh->ProductName, "My product");
  EXPECT_EQ(fresh->Version, "1.0");
  vcl::Free(fresh);

  vcl::TMemoryStream* text = vcl::TMemoryStream::Create();
  text->WriteString(
      "object Holder: TInformationHolder\n"
      "  Information.CompanyName = 'Acme'\n"
      "  Information.ProductName = 'Road Runner Kit'\n"
      "  Information.Version = '2.5b'\n"
      "end\n");
  // Writing left the position at the end, and the reader starts from the current position, so the
  // stream must be rewound first.
  text->SetPosition(0);
  TInformationHolder* holder = TInformationHolder::Create(nullptr);
  vcl::ReadComponentText(*text, holder);
  EXPECT_EQ(holder->Information->CompanyName, "Acme");
  EXPECT_EQ(holder->Information->ProductName, "Road Runner Kit");
  EXPECT_EQ(holder->Information->Version, "2.5b");

  TInstallInformation* copy = TInstallInformation::Create();
  copy->Assign(holder->Information);
  EXPECT_EQ(copy->ProductName, "Road Runner Kit");
  vcl::Free(copy);
  vcl::Free(holder);
  vcl::Free(text);
}

}  // namespace
