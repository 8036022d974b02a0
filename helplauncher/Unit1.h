// The help launcher's only form. It shows no window of its own: when shown it opens
// the help file of the command line at the Help Topics dialog ("hlpindex") or at a
// topic, and closes, which ends the program and leaves the help window open.
#pragma once
#include "vcl/forms.h"

namespace helplauncher {

class TForm1 : public vcl::TForm {
  VCL_CLASS(TForm1, vcl::TForm)
  VCL_PUBLISHED_METHODS(TForm1)
public:
  void FormCreate(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);
};

extern TForm1* Form1;

}  // namespace helplauncher
