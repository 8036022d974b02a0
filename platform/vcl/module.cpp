#include "vcl/module.h"

#include "vcl/application.h"
#include "vcl/buttons.h"
#include "vcl/collection.h"
#include "vcl/com_ctrls.h"
#include "vcl/display.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"
#include "vcl/internal.h"
#include "vcl/list.h"
#include "vcl/streams.h"
#include "vcl/string_list.h"

namespace vcl {

namespace {

void Shutdown() {
  FreeAndNil(Application);
  FreeAndNil(Screen);
  display::Close();
  delete detail::classRegistry;
  detail::classRegistry = nullptr;
}

// A failed start-up undoes itself: the module chain shuts down only the modules started.
void Startup() {
  try {
    detail::classRegistry = new std::map<AnsiString, TClass>();
    RegisterClasses({TPersistent::StaticClass(), TComponent::StaticClass(), TList::StaticClass(),
                     TStrings::StaticClass(), TStringList::StaticClass(), TCollection::StaticClass(),
                     TCollectionItem::StaticClass(), TFont::StaticClass(),
                     TMemoryStream::StaticClass(), TApplication::StaticClass()});
    // The control model: graphics and every control a stored form may hold.
    RegisterClasses({TPen::StaticClass(), TBrush::StaticClass(), TCanvas::StaticClass(),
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
  } catch (...) {
    Shutdown();
    throw;
  }
}

}  // namespace

rtl::ModuleEntry Module() { return {"vcl", &Startup, &Shutdown}; }

}  // namespace vcl
