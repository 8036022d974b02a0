// The status window's form: one line of text beside a picture, without a border.
#pragma once
#include "vcl/forms.h"

namespace wizard {

class TInstallStatusForm : public vcl::TForm {
  VCL_CLASS(TInstallStatusForm, vcl::TForm)
public:
  void Construct(vcl::TComponent* owner) override;
};

}  // namespace wizard
