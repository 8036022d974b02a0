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

// The installation program's run: the main form made from its stored definition and
// the message loop (vcl::RunStoredMainForm). A build or floppy transfer asked of a
// definition without an install driver is refused. Returns the exit status.
int RunInstalator();

}  // namespace wizard
