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

void Shutdown() {
  SetMessagePump(nullptr);
  StopBrowserScreen();
  FreeAndNil(Application);
  FreeAndNil(Screen);
  display::Close();
  detail::StopObjects();
}

// A failed start-up undoes itself: the module chain shuts down only the modules started.
void Startup() {
  try {
    detail::StartObjects();
    // The forms: the application, graphics and every control a stored form may hold.
    RegisterClasses({TApplication::StaticClass(), TFont::StaticClass(), TPen::StaticClass(), TBrush::StaticClass(), TCanvas::StaticClass(),
                     TBitmap::StaticClass(), TIcon::StaticClass(), TPicture::StaticClass(),
                     TControl::StaticClass(), TWinControl::StaticClass(), TLabel::StaticClass(),
                     TButton::StaticClass(), TBitBtn::StaticClass(), TEdit::StaticClass(),
                     TMemo::StaticClass(), TRichEdit::StaticClass(), TListBox::StaticClass(),
                     TComboBox::StaticClass(), TCheckBox::StaticClass(), TGroupBox::StaticClass(),
                     TRadioGroup::StaticClass(), TPanel::StaticClass(), TBevel::StaticClass(),
                     TImage::StaticClass(), TProgressBar::StaticClass(), TListView::StaticClass(),
                     TTabControl::StaticClass(), TListColumn::StaticClass(), TForm::StaticClass(), TPopupMenu::StaticClass()});
    display::Open();
    Screen = TScreen::Create(nullptr);
    Application = TApplication::Create(nullptr);
    StartBrowserScreen();
    SetMessagePump([] { Application->ProcessMessages(); });
  } catch (...) {
    Shutdown();
    throw;
  }
}

}  // namespace

rtl::ModuleEntry Module() { return {"vcl", &Startup, &Shutdown}; }

}  // namespace vcl
