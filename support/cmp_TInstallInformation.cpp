/*
 * Registers the three texts as published properties, gives them their defaults on construction,
 * and copies all three from another TInstallInformation on Assign.
 */
#include "support/cmp_TInstallInformation.h"

namespace support {

VCL_CLASS_IMPLEMENT(TInstallInformation, vcl::Property<&TInstallInformation::CompanyName>("CompanyName"),
                    vcl::Property<&TInstallInformation::ProductName>("ProductName"),
                    vcl::Property<&TInstallInformation::Version>("Version"));

void TInstallInformation::Construct() {
  vcl::TPersistent::Construct();
  CompanyName = "My Company";
  ProductName = "My product";
  Version = "1.0";
}

void TInstallInformation::Assign(vcl::TPersistent* source) {
  if (auto* other = dynamic_cast<TInstallInformation*>(source)) {
    CompanyName = other->CompanyName;
    ProductName = other->ProductName;
    Version = other->Version;
    return;
  }
  // Any other kind of source goes to the base class's Assign.
  vcl::TPersistent::Assign(source);
}

}  // namespace support
