/*
 * Registers the standard controls' published properties and defaults with the class system, then
 * implements their behaviour. A label derives its lines from the caption (accelerator marks
 * removed, hard breaks split, then optional word wrap), and both AdjustBounds and Paint work from
 * those lines. Edits turn each text change into a dispatched OnChange. List and combo boxes keep
 * their items in a TListItemStrings and turn indices outside the items into -1.
 */
#include "vcl/std_ctrls.h"

#include "rtl/strings.h"
#include "vcl/forms.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TCustomLabel,
                    Property<&TControl::Caption, &TControl::SetCaption>("Caption"),
                    Property<&TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize>("AutoSize").Default(true),
                    Property<&TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap>("WordWrap").Default(false),
                    Property<&TCustomLabel::Alignment, &TCustomLabel::SetAlignment>("Alignment").Default(taLeftJustify),
                    Property<&TCustomLabel::Layout, &TCustomLabel::SetLayout>("Layout").Default(tlTop),
                    Property<&TCustomLabel::Transparent, &TCustomLabel::SetTransparent>("Transparent").Default(false),
                    Property<&TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl>("FocusControl"),
                    Property<&TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar>("ShowAccelChar")
                        .Default(true));
VCL_CLASS_IMPLEMENT(TLabel);
VCL_CLASS_IMPLEMENT(TButtonControl);
VCL_CLASS_IMPLEMENT(TButton, Property<&TControl::Caption, &TControl::SetCaption>("Caption"),
                    Property<&TButton::ModalResult>("ModalResult").Default(0),
                    Property<&TButton::Default>("Default").Default(false),
                    Property<&TButton::Cancel>("Cancel").Default(false));
VCL_CLASS_IMPLEMENT(TCustomEdit, Property<&TCustomEdit::ReadOnly>("ReadOnly").Default(false),
                    Property<&TCustomEdit::MaxLength>("MaxLength").Default(0),
                    Property<&TCustomEdit::OnChange>("OnChange"));
VCL_CLASS_IMPLEMENT(TEdit, Property<&TControl::Text, &TControl::SetText>("Text"));
VCL_CLASS_IMPLEMENT(TCustomMemo, Property<&TCustomMemo::Lines, &TCustomMemo::SetLines>("Lines"),
                    Property<&TCustomMemo::ScrollBars>("ScrollBars").Default(ssNone),
                    Property<&TCustomMemo::WordWrap>("WordWrap").Default(true),
                    Property<&TCustomMemo::Alignment>("Alignment").Default(taLeftJustify));
VCL_CLASS_IMPLEMENT(TMemo);
VCL_CLASS_IMPLEMENT(TListItemStrings);
VCL_CLASS_IMPLEMENT(TCustomListBox, Property<&TCustomListBox::Items, &TCustomListBox::SetItems>("Items"),
                    Property<&TCustomListBox::Sorted, &TCustomListBox::SetSorted>("Sorted").Default(false),
                    Property<&TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex>("ItemIndex").NotStored(),
                    Property<&TCustomListBox::MultiSelect>("MultiSelect").Default(false),
                    Property<&TCustomListBox::ItemHeight>("ItemHeight").Default(13),
                    Property<&TCustomListBox::Style>("Style").Default(lbStandard));
VCL_CLASS_IMPLEMENT(TListBox);
VCL_CLASS_IMPLEMENT(TCustomComboBox, Property<&TControl::Text, &TControl::SetText>("Text"),
                    Property<&TCustomComboBox::Items, &TCustomComboBox::SetItems>("Items"),
                    Property<&TCustomComboBox::Sorted, &TCustomComboBox::SetSorted>("Sorted").Default(false),
                    Property<&TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex>("ItemIndex").NotStored(),
                    Property<&TCustomComboBox::Style>("Style").Default(csDropDown),
                    Property<&TCustomComboBox::DropDownCount>("DropDownCount").Default(8));
VCL_CLASS_IMPLEMENT(TComboBox);
VCL_CLASS_IMPLEMENT(TCheckBox, Property<&TControl::Caption, &TControl::SetCaption>("Caption"),
                    Property<&TCheckBox::Checked, &TCheckBox::SetChecked>("Checked").Default(false),
                    Property<&TCheckBox::State, &TCheckBox::SetState>("State").Default(cbUnchecked),
                    Property<&TCheckBox::AllowGrayed>("AllowGrayed").Default(false),
                    Property<&TCheckBox::Alignment>("Alignment").Default(taRightJustify));
VCL_CLASS_IMPLEMENT(TCustomGroupBox, Property<&TControl::Caption, &TControl::SetCaption>("Caption"));
VCL_CLASS_IMPLEMENT(TGroupBox);

// --- TCustomLabel ---

void TCustomLabel::Construct(TComponent* owner) {
  TGraphicControl::Construct(owner);
  // Keeps the position and gives a 65 by 17 size; with AutoSize on, AdjustBounds replaces it once
  // the text or font changes or loading ends.
  SetBounds(Left(), Top(), 65, 17);
  autoSize_ = true;
  showAccelChar_ = true;
}

void TCustomLabel::SetAutoSize(bool value) {
  if (value == autoSize_) return;
  autoSize_ = value;
  AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (value == wordWrap_) return;
  wordWrap_ = value;
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment value) { alignment_ = value; }

void TCustomLabel::SetFocusControl(TWinControl* control) {
  focusControl_ = control;
  // Asks the focus control to notify this label when it is freed, so Notification can clear the
  // pointer.
  if (control) control->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

namespace {

// The caption as a label shows it with ShowAccelChar: the marked character shows,
// "&&" as one '&'.
AnsiString WithoutAccelMarks(const AnsiString& caption) {
  AnsiString shown;
  for (size_t i = 0; i < caption.size(); ++i) {
    // An '&' takes the next character as shown: "&Open" gives "Open" and "A&&B" gives "A&B"; a
    // trailing '&' with nothing after it is kept.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

}  // namespace

std::vector<AnsiString> TCustomLabel::TextLines() const {
  std::vector<AnsiString> lines;
  AnsiString text = showAccelChar_ ? WithoutAccelMarks(Caption()) : Caption();
  size_t start = 0;
  for (;;) {  // hard breaks first
    // Each CR, LF or CR LF ends a line, so "a\r\nb\nc" gives "a", "b", "c", and a text ending in a
    // break yields a final empty line.
    size_t end = text.find_first_of("\r\n", start);
    lines.push_back(text.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start));
    if (end == AnsiString::npos) break;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  if (!wordWrap_) return lines;
  std::vector<AnsiString> wrapped;
  for (const AnsiString& line : lines) {
    AnsiString current;
    size_t pos = 0;
    // Words are the runs between single blanks, so two blanks in a row yield an empty word; a word
    // wider than the label still stands alone, as a line breaks only when it already holds text.
    while (pos <= line.size()) {
      size_t blank = line.find(' ', pos);
      AnsiString word = line.substr(pos, blank == AnsiString::npos ? AnsiString::npos : blank - pos);
      AnsiString candidate = current.empty() ? word : current + " " + word;
      // For a width of 100 where "one two" measures 80 and "one two three" 120, "one two" is
      // pushed and "three" starts the next line.
      if (!current.empty() && TextExtentOf(*Font(), candidate).cx > Width()) {
        wrapped.push_back(current);
        current = word;
      } else {
        current = candidate;
      }
      if (blank == AnsiString::npos) break;
      pos = blank + 1;
    }
    // The last piece of each hard line is always pushed, even when empty, so blank lines keep
    // their height.
    wrapped.push_back(current);
  }
  return wrapped;
}

void TCustomLabel::AdjustBounds() {
  // While loading, property values arrive one by one; Loaded calls this once they are all in.
  if (!autoSize_ || ComponentState().Contains(csLoading)) return;
  std::vector<AnsiString> lines = TextLines();
  int lineHeight = TextExtentOf(*Font(), "").cy;
  int height = lineHeight * static_cast<int>(lines.size());
  int width = Width();
  if (!wordWrap_) {
    width = 0;
    for (const AnsiString& line : lines) width = std::max(width, TextExtentOf(*Font(), line).cx);
  }
  // A right-justified label moves its left edge by the change in width: at Left 10, width 50
  // growing to 70, Left becomes 10 + 50 - 70 = -10.
  int left = alignment_ == taRightJustify ? Left() + Width() - width : Left();
  SetBounds(left, Top(), width, height);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::Paint() {
  TCanvas* canvas = Canvas();
  if (!transparent_) canvas->FillRect(ClientRect());
  int lineHeight = canvas->TextHeight("");
  std::vector<AnsiString> lines = TextLines();
  int y = 0;
  int textHeight = lineHeight * static_cast<int>(lines.size());
  // For a 40-pixel label with two 13-pixel lines, tlCenter starts at (40 - 26) / 2 = 7 and
  // tlBottom at 14; text taller than the label starts above it.
  if (layout_ == tlCenter) y = (Height() - textHeight) / 2;
  if (layout_ == tlBottom) y = Height() - textHeight;
  // The accelerator's character, underlined on the line that shows it.
  size_t accel = AnsiString::npos;
  // The accelerator's position is counted in the shown caption: each "&&" advances shown by one,
  // as it yields one character, so in "A&&B&C" the accelerator is C at shown index 3.
  if (showAccelChar_)
    for (size_t i = 0, shown = 0; i + 1 < Caption().size(); ++i, ++shown)
      if (Caption()[i] == '&') {
        if (Caption()[++i] != '&') {
          accel = shown;
          break;
        }
      }
  const AnsiString shownCaption = showAccelChar_ ? WithoutAccelMarks(Caption()) : Caption();
  size_t lineStart = 0;  // where the line begins in the shown caption
  for (const AnsiString& line : lines) {
    int w = canvas->TextWidth(line);
    int x = alignment_ == taRightJustify ? Width() - w : alignment_ == taCenter ? (Width() - w) / 2 : 0;
    canvas->TextOut(x, y, line);
    // Each line is looked up in the shown caption from where the previous one ended, since
    // wrapping drops the blanks between lines and hard breaks drop CR and LF; when not found,
    // lineStart becomes the caption's size and no underline is drawn.
    lineStart = std::min(shownCaption.find(line, lineStart), shownCaption.size());
    if (accel >= lineStart && accel < lineStart + line.size()) {
      size_t at = accel - lineStart;
      int left = x + canvas->TextWidth(line.substr(0, at));
      int right = left + canvas->TextWidth(line.substr(at, 1));
      canvas->Pen()->Color = Font()->Color();
      canvas->MoveTo(left, y + lineHeight - 2);
      canvas->LineTo(right, y + lineHeight - 2);
    }
    lineStart += line.size();
    y += lineHeight;
  }
}

// --- TButton ---

void TButton::Construct(TComponent* owner) {
  TButtonControl::Construct(owner);
  SetBounds(Left(), Top(), 75, 25);
  SetTabStop(true);
  SetColor(clBtnFace);
}

void TButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= Default ? win::BS_DEFPUSHBUTTON : win::BS_PUSHBUTTON;
}

void TButton::Click() {
  // The form's ModalResult is set before the inherited Click, so OnClick handlers run with it
  // already set and can change it.
  if (TCustomForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
  TButtonControl::Click();
}

// --- edits ---

void TCustomEdit::Construct(TComponent* owner) {
  TWinControl::Construct(owner);
  SetBounds(Left(), Top(), 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  if (ReadOnly) params.Style |= win::ES_READONLY;
  if (Is<TCustomMemo>()) params.Style |= win::ES_MULTILINE;
}

void TCustomEdit::TextChanged() {
  TWinControl::TextChanged();
  Change();
}

void TCustomEdit::Change() {
  if (OnChange) Dispatch([this]() { OnChange(this); });
}

void TCustomMemo::Construct(TComponent* owner) {
  TCustomEdit::Construct(owner);
  SetBounds(Left(), Top(), 185, 89);
  WordWrap = true;
  lines_ = TStringList::Create();
  // The memo's text lives in lines_, so any change to the lines, through SetText or through Lines,
  // reports as the memo's Change.
  lines_->OnChange = [this](TObject*) { Change(); };
}

void TCustomMemo::Destroy() {
  TCustomEdit::Destroy();
  FreeAndNil(lines_);
}

// --- list items ---

int TListItemStrings::AddObject(const AnsiString& s, TObject* obj) {
  if (!sortedItems_) return TStringList::AddObject(s, obj);
  // Sorted insertion scans for the first item that compares greater without case, so equal texts
  // go after those already there: adding "b" to a, B, c gives a, B, b, c.
  int index = 0;
  while (index < Count() && rtl::AnsiCompareText(Get(index), s) <= 0) ++index;
  InsertObject(index, s, obj);
  return index;
}

void TListItemStrings::SetSortedItems(bool sorted) {
  // Switching sorting on sorts the present items once; switching it off keeps their order.
  if (sorted && !sortedItems_) Sort();
  sortedItems_ = sorted;
}

void TCustomListBox::Construct(TComponent* owner) {
  TWinControl::Construct(owner);
  SetBounds(Left(), Top(), 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
  ItemHeight = 13;
  itemIndex_ = -1;
  items_ = TListItemStrings::Create();
}

void TCustomListBox::Destroy() {
  TWinControl::Destroy();
  FreeAndNil(items_);
}

void TCustomListBox::SetItemIndex(int index) {
  // Any index outside the items, such as 5 with 3 items or -2, becomes -1.
  if (index < -1 || index >= items_->Count()) index = -1;
  itemIndex_ = index;
}

void TCustomComboBox::Construct(TComponent* owner) {
  TCustomEdit::Construct(owner);
  SetBounds(Left(), Top(), 145, 21);
  DropDownCount = 8;
  itemIndex_ = -1;
  items_ = TListItemStrings::Create();
}

void TCustomComboBox::Destroy() {
  TCustomEdit::Destroy();
  FreeAndNil(items_);
}

void TCustomComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_->Count()) index = -1;
  itemIndex_ = index;
  // Only a real item copies its text into the edit part; -1 leaves the text as it was.
  if (index >= 0) SetText(items_->Get(index));
}

// --- check and group boxes ---

void TCheckBox::Construct(TComponent* owner) {
  TButtonControl::Construct(owner);
  SetBounds(Left(), Top(), 97, 17);
  SetTabStop(true);
  Alignment = taRightJustify;
}

void TCheckBox::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= win::BS_AUTOCHECKBOX;
}

void TCheckBox::SetState(TCheckBoxState state) {
  if (state == state_) return;
  state_ = state;
  // During loading the state is set without a click, so streamed values fire no handlers;
  // afterwards each change clicks, also from SetChecked and Press.
  if (!ComponentState().Contains(csLoading)) Click();
}

void TCustomGroupBox::Construct(TComponent* owner) {
  TCustomControl::Construct(owner);
  SetBounds(Left(), Top(), 185, 105);
}

TRect TCustomGroupBox::ClientRect() const {
  // The client area starts one text line down, below the caption, and keeps 2 pixels clear on the
  // other sides: a 185 by 105 box with 13-pixel text gives (2, 13, 183, 103).
  return Rect(2, TextExtentOf(*Font(), "").cy, Width() - 2, Height() - 2);
}

}  // namespace vcl
