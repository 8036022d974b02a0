// The installation program's main form. It has no code of its own: its stored layout
// (the resource "TINSTALATOR") is the installation definition, and reading it builds
// the install driver, the install objects, the translator, the dialog managers and
// components and the window's decorations; the driver then takes over.
#pragma once
#include "vcl/forms.h"

namespace wizard {

class TInstalator : public vcl::TForm {
  VCL_CLASS(TInstalator, vcl::TForm)
};

}  // namespace wizard
