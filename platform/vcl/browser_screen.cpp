#include "vcl/browser_screen.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "rtl/strings.h"
#include "vcl/application.h"
#include "vcl/display.h"
#include "vcl/forms.h"
#include "vcl/keyboard.h"
#include "vcl/std_ctrls.h"
#include "win/files.h"
#include "win/script.h"
#include "win/shell_browse.h"

namespace vcl {

namespace {

// One row of the tree: a drive or folder, and how deep it lies.
struct Row {
  std::string path;
  int depth;
};

// The form that shows the open browser, the control that shows each child, and
// the tree's rows with the folders opened.
struct Shown {
  TForm* form = nullptr;
  win::HWND browser = nullptr;
  TCustomForm* owner = nullptr;     // disabled while the browser is open, as on Windows
  TCustomForm* previous = nullptr;  // the active form before, active again after
  std::map<win::HWND, TControl*> controls;
  std::vector<Row> rows;
  std::set<std::string> opened;  // upper-case paths
  bool following = false;        // the controls are taking their windows' state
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

bool IsFolder(const std::string& path) {
  win::DWORD attributes = win::GetFileAttributes(path.c_str());
  return attributes != win::INVALID_FILE_ATTRIBUTES && (attributes & win::FILE_ATTRIBUTE_DIRECTORY);
}

std::string WithBackslash(const std::string& path) { return path.empty() || path.back() == '\\' ? path : path + '\\'; }

std::vector<std::string> Folders(const std::string& parent) {
  std::vector<std::string> names;
  win::WIN32_FIND_DATA data;
  win::HANDLE find = win::FindFirstFile((WithBackslash(parent) + "*").c_str(), &data);
  if (find == win::INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = data.cFileName;
    if ((data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..") names.push_back(name);
  } while (win::FindNextFile(find, &data));
  win::FindClose(find);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return rtl::UpperCase(a) < rtl::UpperCase(b);
  });
  return names;
}

void AddRows(const std::string& path, int depth) {
  shown->rows.push_back({path, depth});
  if (!shown->opened.contains(rtl::UpperCase(path))) return;
  for (const std::string& name : Folders(path)) AddRows(WithBackslash(path) + name, depth + 1);
}

// The rows of the drives the machine has, the opened folders' folders below them.
void BuildRows() {
  shown->rows.clear();
  for (char drive = 'A'; drive <= 'Z'; ++drive) {
    std::string root = std::string(1, drive) + ":\\";
    if (IsFolder(root)) AddRows(root, 0);
  }
}

// Opens the folders above path, so that its row shows.
void OpenAbove(const std::string& path) {
  for (size_t slash = path.find('\\'); slash != std::string::npos && slash + 1 < path.size();
       slash = path.find('\\', slash + 1))
    shown->opened.insert(rtl::UpperCase(path.substr(0, slash + 1 == 3 ? 3 : slash)));
}

// The row's indent: four blanks a level.
std::string Indent(const Row& row) { return std::string(4 * row.depth, ' '); }

// The row's indent, its expander ("+" closed, "-" open, a blank without folders
// inside) and its name.
std::string RowText(const Row& row) {
  size_t slash = row.path.find_last_of('\\', row.path.size() - 2);
  std::string name = row.depth == 0 ? row.path.substr(0, 2) : row.path.substr(slash + 1);
  const char* expander = shown->opened.contains(rtl::UpperCase(row.path)) ? "- "
                         : Folders(row.path).empty()                    ? "  "
                                                                        : "+ ";
  return Indent(row) + expander + name;
}

// The tree's rows as a list, the browser's selection chosen in it.
void FollowTree(TListBox* list, const std::string& selected) {
  if (IsFolder(selected)) OpenAbove(selected);
  BuildRows();
  TStrings* items = list->Items();
  std::vector<std::string> texts;
  int index = -1;
  for (size_t i = 0; i < shown->rows.size(); ++i) {
    texts.push_back(RowText(shown->rows[i]));
    if (rtl::SameText(shown->rows[i].path, selected) ||
        rtl::SameText(WithBackslash(shown->rows[i].path), WithBackslash(selected)))
      index = static_cast<int>(i);
  }
  bool same = items->Count() == static_cast<int>(texts.size());
  for (int i = 0; same && i < items->Count(); ++i) same = items->Get(i) == texts[i];
  if (!same) {
    items->Clear();
    for (const std::string& text : texts) items->Add(text);
  }
  list->SetItemIndex(index);
}

void FollowAll();

// The row the person selected; nil while the controls follow the browser.
const Row* SelectedRow(TListBox* list) {
  int index = list->ItemIndex();
  if (shown->following || index < 0 || index >= static_cast<int>(shown->rows.size())) return nullptr;
  return &shown->rows[index];
}

// A row selected by a click or by Up and Down: its folder becomes the browser's
// selection.
void RowSelected(TListBox* list) {
  if (const Row* row = SelectedRow(list))
    win::SendMessage(shown->browser, win::BFFM_SETSELECTIONA, win::TRUE, reinterpret_cast<win::LPARAM>(row->path.c_str()));
  FollowAll();
}

// Opens or closes the selected row's folder (open: true opens, false closes, none
// toggles).
void OpenRow(TListBox* list, std::optional<bool> open) {
  const Row* row = SelectedRow(list);
  if (!row) return;
  std::string key = rtl::UpperCase(row->path);
  if (open.value_or(!shown->opened.contains(key)))
    shown->opened.insert(key);
  else
    shown->opened.erase(key);
  FollowAll();
}

// The tree's mouse and keys as in the shell's tree view: a click selects, a
// double-click, Right and Left (numeric + and -) open and close.
void WireTree(TListBox* list) {
  list->OnClick = [list](TObject*) { RowSelected(list); };
  list->OnDblClick = [list](TObject*) { OpenRow(list, std::nullopt); };
  list->OnKeyDown = [list](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_RIGHT || key == VK_ADD) OpenRow(list, true);
    if (key == VK_LEFT || key == VK_SUBTRACT) OpenRow(list, false);
  };
}

TControl* ControlFor(win::HWND child, TForm* form) {
  std::string cls = ClassOf(child);
  TControl* control;
  if (cls == "BUTTON") {
    auto* button = TButton::Create(form);
    // OK presses on Enter, Cancel on Escape, as in the browser's own window.
    button->Default = win::GetWindowLongPtr(child, win::GWLP_ID) == win::IDOK;
    button->Cancel = win::GetWindowLongPtr(child, win::GWLP_ID) == win::IDCANCEL;
    button->OnClick = [child](TObject*) { win::SendMessage(child, win::BM_CLICK, 0, 0); };
    control = button;
  } else if (cls == "EDIT") {
    auto* edit = TEdit::Create(form);
    edit->OnChange = [child, edit](TObject*) {
      if (shown->following || edit->Text() == TextOf(child)) return;
      win::SetWindowText(child, edit->Text().c_str());
      win::SendMessage(child, win::WM_KEYUP, 0, 0);
    };
    control = edit;
  } else if (cls == "SYSTREEVIEW32") {
    auto* list = TListBox::Create(form);
    WireTree(list);
    control = list;
  } else {
    control = TLabel::Create(form);
  }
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
  if (auto* list = dynamic_cast<TListBox*>(control))
    FollowTree(list, text);
  else if (control->Text() != text)
    control->SetText(text);
}

void FollowAll() {
  shown->following = true;
  win::EnumChildWindows(
      shown->browser,
      [](win::HWND child, win::LPARAM) -> win::BOOL {
        TControl*& control = shown->controls[child];
        if (!control) control = ControlFor(child, shown->form);
        Follow(control, child, shown->browser);
        return win::TRUE;
      },
      0);
  shown->following = false;
  display::Sync();
}

bool Alive(TCustomForm* form) { return form && Screen && Screen->HasForm(form); }

void Close() {
  if (!shown) return;
  shown->form->Free();
  if (Alive(shown->owner)) shown->owner->SetEnabled(true);
  if (Alive(shown->previous) && shown->previous->Visible()) shown->previous->Activate();
  delete shown;
  shown = nullptr;
}

void Open(win::HWND browser) {
  Close();
  shown = new Shown;
  shown->form = TCustomForm::CreateNew<TForm>(nullptr);
  shown->browser = browser;
  auto owner = reinterpret_cast<win::HWND>(win::GetWindowLongPtr(browser, win::GWLP_HWNDPARENT));
  TCustomForm* ownerForm = GetParentForm(TWinControl::FindControl(owner));
  if (ownerForm && ownerForm->Enabled()) {
    shown->owner = ownerForm;
    ownerForm->SetEnabled(false);
  }
  shown->previous = Screen ? Screen->ActiveForm() : nullptr;
  win::RECT r;
  win::GetWindowRect(browser, &r);
  shown->form->SetName("FolderBrowser");
  shown->form->SetCaption(TextOf(browser));
  shown->form->SetBorderStyle(bsDialog);
  shown->form->BorderIcons = {biSystemMenu};
  shown->form->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  shown->form->SetClientWidth(r.right - r.left);
  shown->form->SetClientHeight(r.bottom - r.top);
  // Centred on the window that opened it, as the shell's browser opens.
  if (TCustomForm* around = ownerForm ? ownerForm : shown->previous)
    shown->form->SetBounds(around->Left() + (around->Width() - shown->form->Width()) / 2,
                           around->Top() + (around->Height() - shown->form->Height()) / 2, shown->form->Width(),
                           shown->form->Height());
  // Closing the form is Cancel.
  shown->form->OnClose = [browser](TObject*, TCloseAction& action) {
    action = caNone;
    win::SendMessage(browser, win::WM_CLOSE, 0, 0);
  };
  FollowAll();
  shown->form->Show();
  shown->form->Activate();
}

// A person answers: one round of the loop while the browser stays open.
bool Answer(win::HWND browser) {
  if (!win::ScriptPath().empty() || !Application) return false;
  if (Application->Terminated()) {
    win::SendMessage(browser, win::WM_CLOSE, 0, 0);
    return true;
  }
  Application->HandleMessage();
  if (shown && shown->browser == browser) FollowAll();
  return true;
}

bool OnStage(win::HWND browser, win::BrowserStage stage) {
  if (!display::Active()) return false;
  switch (stage) {
    case win::BrowserStage::shown: Open(browser); return true;
    case win::BrowserStage::changed:
      if (shown && shown->browser == browser) FollowAll();
      return true;
    case win::BrowserStage::waiting: return Answer(browser);
    case win::BrowserStage::closing: Close(); return true;
  }
  return false;
}

}  // namespace

void StartBrowserScreen() { win::SetBrowserScreenHook(&OnStage); }

void StopBrowserScreen() {
  win::SetBrowserScreenHook(nullptr);
  Close();
}

}  // namespace vcl
