// The descriptive texts of the product being installed; the install driver publishes
// one as its Information sub-object.
#pragma once
#include "vcl/persistent.h"

namespace support {

class TInstallInformation : public vcl::TPersistent {
  VCL_CLASS(TInstallInformation, vcl::TPersistent)
public:
  void Construct() override;  // "My Company", "My product", "1.0"
  void Assign(vcl::TPersistent* source) override;

  rtl::AnsiString CompanyName;
  rtl::AnsiString ProductName;  // names the product wherever it is shown or recorded
  rtl::AnsiString Version;
};

}  // namespace support
