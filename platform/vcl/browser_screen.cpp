#include "vcl/browser_screen.h"

#include <map>
#include <string>

#include "rtl/strings.h"
#include "vcl/display.h"
#include "vcl/forms.h"
#include "vcl/std_ctrls.h"
#include "win/shell_browse.h"

namespace vcl {

namespace {

// The form that shows the open browser, and the control that shows each child.
struct Shown {
  TForm* form = nullptr;
  win::HWND browser = nullptr;
  std::map<win::HWND, TControl*> controls;
};

Shown* shown = nullptr;

std::string ClassOf(win::HWND window) {
  char name[64];
  win::GetClassName(window, name, sizeof name);
  return rtl::UpperCase(name);
}

std::string TextOf(win::HWND window) {
  char text[1024];
  win::GetWindowText(window, text, sizeof text);
  return text;
}

TControl* ControlFor(win::HWND child, TForm* form) {
  std::string cls = ClassOf(child);
  TControl* control;
  if (cls == "BUTTON")
    control = TButton::Create(form);
  else if (cls == "EDIT")
    control = TEdit::Create(form);
  else if (cls == "SYSTREEVIEW32")
    control = TListBox::Create(form);
  else
    control = TLabel::Create(form);
  control->SetParent(form);
  return control;
}

// Brings the control up to date with its window.
void Follow(TControl* control, win::HWND child, win::HWND browser) {
  win::RECT c, b;
  win::GetWindowRect(child, &c);
  win::GetWindowRect(browser, &b);
  control->SetBounds(c.left - b.left, c.top - b.top, c.right - c.left, c.bottom - c.top);
  control->SetVisible(win::IsWindowVisible(child));
  control->SetEnabled(win::IsWindowEnabled(child));
  AnsiString text = TextOf(child);
  if (control->Is<TListBox>()) {
    TStrings* items = static_cast<TListBox*>(control)->Items();
    items->Clear();
    if (!text.empty()) items->Add(text);
  } else if (control->Text() != text) {
    control->SetText(text);
  }
}

void FollowAll() {
  win::EnumChildWindows(
      shown->browser,
      [](win::HWND child, win::LPARAM) -> win::BOOL {
        TControl*& control = shown->controls[child];
        if (!control) control = ControlFor(child, shown->form);
        Follow(control, child, shown->browser);
        return win::TRUE;
      },
      0);
  display::Sync();
}

void Close() {
  if (!shown) return;
  shown->form->Free();
  delete shown;
  shown = nullptr;
}

void OnStage(win::HWND browser, win::BrowserStage stage) {
  if (!display::Active()) return;
  if (stage == win::BrowserStage::closing) return Close();
  if (stage == win::BrowserStage::shown) {
    Close();
    shown = new Shown{TCustomForm::CreateNew<TForm>(nullptr), browser, {}};
    win::RECT r;
    win::GetWindowRect(browser, &r);
    shown->form->SetName("FolderBrowser");
    shown->form->SetCaption(TextOf(browser));
    shown->form->SetBorderStyle(bsDialog);
    shown->form->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    shown->form->SetClientWidth(r.right - r.left);
    shown->form->SetClientHeight(r.bottom - r.top);
    FollowAll();
    shown->form->Show();
    return;
  }
  if (shown && shown->browser == browser) FollowAll();
}

}  // namespace

void StartBrowserScreen() { win::SetBrowserScreenHook(&OnStage); }

void StopBrowserScreen() {
  win::SetBrowserScreenHook(nullptr);
  Close();
}

}  // namespace vcl
