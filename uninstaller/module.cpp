#include "uninstaller/module.h"

#include "uninstaller/Unit1.h"
#include "vcl/dialogs.h"
#include "vcl/forms.h"

namespace uninstaller {

namespace {
// The charset of the program's form, which a box with no form in front shows its texts in.
int FormCharset() {
  for (int i = 0; vcl::Screen && i < vcl::Screen->FormCount(); ++i)
    if (vcl::Screen->Forms(i)->Is<TForm1>()) return vcl::Screen->Forms(i)->Font()->Charset();
  return vcl::DEFAULT_CHARSET;
}

void Startup() {
  // The classes its form holds, the picture's bitmap among them: the program reads no other form.
  vcl::RegisterClasses({TForm1::StaticClass(), vcl::TPanel::StaticClass(), vcl::TImage::StaticClass(),
                        vcl::TBitmap::StaticClass(), vcl::TBevel::StaticClass(), vcl::TLabel::StaticClass(),
                        vcl::TCheckBox::StaticClass(), vcl::TProgressBar::StaticClass(), vcl::TButton::StaticClass()});
  vcl::SetFormlessMessageCharset(&FormCharset);
}
void Shutdown() { vcl::SetFormlessMessageCharset(nullptr); }
}  // namespace

rtl::ModuleEntry Module() { return {"uninstaller", &Startup, &Shutdown}; }

}  // namespace uninstaller
