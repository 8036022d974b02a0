#include "vcl/module.h"

#include "vcl/application.h"
#include "vcl/browser_screen.h"
#include "vcl/buttons.h"
#include "vcl/com_ctrls.h"
#include "vcl/display.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/internal.h"
#include "vcl/message_pump.h"

namespace vcl {

namespace {

void StopApplication() {
  FreeAndNil(Application);
  FreeAndNil(Screen);
  display::Close();
  detail::StopObjects();
}
void StopForms() {
  SetMessagePump(nullptr);
  StopApplication();
}
void Shutdown() {
  SetMessagePump(nullptr);
  StopBrowserScreen();
  StopApplication();
}

// The application and the screen, over the object model; the classes of the forms a
// program reads are registered before (Startup) or by the program's own module.
// A failed start-up undoes itself: the module chain shuts down only the modules started.
void StartForms(void (*registerClasses)()) {
  try {
    detail::StartObjects();
    if (registerClasses) registerClasses();
    display::Open();
    Screen = TScreen::Create(nullptr);
    Application = TApplication::Create(nullptr);
    SetMessagePump([] { Application->ProcessMessages(); });
  } catch (...) {
    StopForms();
    throw;
  }
}

// The application, graphics and every control a stored form may hold.
void RegisterLibraryClasses() {
  RegisterClasses({TApplication::StaticClass(), TFont::StaticClass(), TPen::StaticClass(), TBrush::StaticClass(), TCanvas::StaticClass(),
                   TBitmap::StaticClass(), TIcon::StaticClass(), TPicture::StaticClass(),
                   TControl::StaticClass(), TWinControl::StaticClass(), TLabel::StaticClass(),
                   TButton::StaticClass(), TBitBtn::StaticClass(), TEdit::StaticClass(),
                   TMemo::StaticClass(), TRichEdit::StaticClass(), TListBox::StaticClass(),
                   TComboBox::StaticClass(), TCheckBox::StaticClass(), TGroupBox::StaticClass(),
                   TRadioGroup::StaticClass(), TPanel::StaticClass(), TBevel::StaticClass(),
                   TImage::StaticClass(), TProgressBar::StaticClass(), TListView::StaticClass(),
                   TTabControl::StaticClass(), TListColumn::StaticClass(), TForm::StaticClass(), TPopupMenu::StaticClass()});
}

void Startup() {
  StartForms(&RegisterLibraryClasses);
  StartBrowserScreen();
}

}  // namespace

rtl::ModuleEntry Module() { return {"vcl", &Startup, &Shutdown}; }
rtl::ModuleEntry FormsModule() { return {"vcl", [] { StartForms(nullptr); }, &StopForms}; }

}  // namespace vcl
