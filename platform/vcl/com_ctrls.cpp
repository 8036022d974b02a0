/*
 * Registers the published properties and defaults of the common controls and implements their
 * behaviour: range clamping for the progress bar, an owned tab list for the tab control, and
 * list-view columns held in an owned collection of TListColumn items. Each constructor sets the
 * non-zero values that match the registered defaults, such as Max 100, Step 10, TabIndex -1 and
 * column Width 50.
 */
#include "vcl/com_ctrls.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TCustomRichEdit, Property<&TCustomRichEdit::PlainText>("PlainText").Default(false));
VCL_CLASS_IMPLEMENT(TRichEdit);
VCL_CLASS_IMPLEMENT(TProgressBar, Property<&TProgressBar::Min, &TProgressBar::SetMin>("Min").Default(0),
                    Property<&TProgressBar::Max, &TProgressBar::SetMax>("Max").Default(100),
                    Property<&TProgressBar::Position, &TProgressBar::SetPosition>("Position").Default(0),
                    Property<&TProgressBar::Step>("Step").Default(10));
VCL_CLASS_IMPLEMENT(TTabControl, Property<&TTabControl::Tabs, &TTabControl::SetTabs>("Tabs"),
                    Property<&TTabControl::TabIndex, &TTabControl::SetTabIndex>("TabIndex").Default(-1),
                    Property<&TTabControl::OnChange>("OnChange"), Property<&TTabControl::OnChanging>("OnChanging"));
VCL_CLASS_IMPLEMENT(TListColumn, Property<&TListColumn::Caption>("Caption"),
                    Property<&TListColumn::Width>("Width").Default(50),
                    Property<&TListColumn::Alignment>("Alignment").Default(taLeftJustify));
VCL_CLASS_IMPLEMENT(TListColumns);
VCL_CLASS_IMPLEMENT(TCustomListView, Property<&TCustomListView::Columns, &TCustomListView::SetColumns>("Columns"),
                    Property<&TCustomListView::ViewStyle>("ViewStyle").Default(vsIcon),
                    Property<&TCustomListView::ReadOnly>("ReadOnly").Default(false),
                    Property<&TCustomListView::RowSelect>("RowSelect").Default(false));
VCL_CLASS_IMPLEMENT(TListView);

// --- TProgressBar ---

void TProgressBar::Construct(TComponent* owner) {
  TWinControl::Construct(owner);
  // Keeps the current position and gives the bar a size of 150 by 16.
  SetBounds(Left(), Top(), 150, 16);
  max_ = 100;
  Step = 10;
}

void TProgressBar::SetMin(int value) {
  min_ = value;
  // Raising Min above Max pulls Max up with it, and then the position is clamped again: 0..100 at
  // 50 followed by SetMin(70) gives 70..100 at 70.
  if (max_ < min_) max_ = min_;
  SetPosition(position_);
}

void TProgressBar::SetMax(int value) {
  max_ = value;
  // Lowering Max below Min pulls Min down: 20..100 at 50 followed by SetMax(10) gives 10..10 at
  // 10.
  if (min_ > max_) min_ = max_;
  SetPosition(position_);
}

// Any value is clamped into min_..max_ and never rejected.
void TProgressBar::SetPosition(int value) { position_ = value < min_ ? min_ : value > max_ ? max_ : value; }

void TProgressBar::StepIt() {
  int next = position_ + Step;
  // Wraps to Min only when the step would pass Max: with 0..100, Step 10 and position 95, 105
  // exceeds 100 and the bar restarts at 0; from 90 it stops at exactly 100.
  SetPosition(next > max_ ? min_ : next);
}

// --- TTabControl ---

void TTabControl::Construct(TComponent* owner) {
  TWinControl::Construct(owner);
  SetBounds(Left(), Top(), 289, 193);
  // The control owns this list and frees it in Destroy.
  tabs_ = TStringList::Create();
  tabIndex_ = -1;
}

void TTabControl::Destroy() {
  FreeAndNil(tabs_);
  TWinControl::Destroy();
}

// Copies the strings, so the control keeps its own list and the caller keeps theirs.
void TTabControl::SetTabs(TStrings* tabs) { tabs_->Assign(tabs); }

void TTabControl::SetTabIndex(int value) {
  // Checked against the current tab count: with three tabs, 3 is ignored and -1 clears the choice.
  if (value >= -1 && value < tabs_->Count()) tabIndex_ = value;
}

// --- list views ---

void TListColumn::Construct(TCollection* collection) {
  TCollectionItem::Construct(collection);
  // Matches the registered default of 50, so an untouched width is not stored.
  Width = 50;
}

void TListColumn::Assign(TPersistent* source) {
  if (source && source->Is<TListColumn>()) {
    auto* c = static_cast<TListColumn*>(source);
    // Only the three published fields are copied; the ID and collection membership stay as they
    // are.
    Caption = c->Caption;
    Width = c->Width;
    Alignment = c->Alignment;
    return;
  }
  TCollectionItem::Assign(source);
}

// Fixes the item class, so Add always makes TListColumn objects.
void TListColumns::Construct(TPersistent* owner) { TOwnedCollection::Construct(owner, TListColumn::StaticClass()); }

void TCustomListView::Construct(TComponent* owner) {
  TWinControl::Construct(owner);
  SetBounds(Left(), Top(), 250, 150);
  SetTabStop(true);
  SetColor(clWindow);
  // Passing this as owner makes the columns' name path the list view's own.
  columns_ = TListColumns::Create(static_cast<TPersistent*>(this));
}

void TCustomListView::Destroy() {
  // columns_ is freed only after the base teardown has run.
  TWinControl::Destroy();
  FreeAndNil(columns_);
}

}  // namespace vcl
