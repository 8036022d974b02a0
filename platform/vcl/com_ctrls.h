// Common controls: rich edits, progress bars and list views.
#pragma once
#include "vcl/collection.h"
#include "vcl/std_ctrls.h"

namespace vcl {

// A memo that holds formatted text; here its lines are plain text.
class TCustomRichEdit : public TCustomMemo {
  VCL_CLASS(TCustomRichEdit, TCustomMemo)
public:
  bool PlainText;
};

class TRichEdit : public TCustomRichEdit {
  VCL_CLASS(TRichEdit, TCustomRichEdit)
};

// Position stays within Min..Max; StepIt starts over at Min past Max.
class TProgressBar : public TWinControl {
  VCL_CLASS(TProgressBar, TWinControl)
public:
  void Construct(TComponent* owner) override;
  int Min() const { return min_; }
  void SetMin(int value);
  int Max() const { return max_; }
  void SetMax(int value);
  int Position() const { return position_; }
  void SetPosition(int value);
  int Step;
  void StepIt();
  void StepBy(int delta) { SetPosition(position_ + delta); }

private:
  int min_, max_, position_;
};

using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

// A strip of tabs; TabIndex is the chosen one (-1: none). Setting TabIndex in code
// fires neither event: they answer the user's choice of a tab.
class TTabControl : public TWinControl {
  VCL_CLASS(TTabControl, TWinControl)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;
  TStrings* Tabs() const { return tabs_; }
  void SetTabs(TStrings* tabs);
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int value);  // -1 or an index of Tabs, else unchanged
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

private:
  TStrings* tabs_;
  int tabIndex_;
};

class TListColumn : public TCollectionItem {
  VCL_CLASS(TListColumn, TCollectionItem)
public:
  void Construct(TCollection* collection) override;
  void Assign(TPersistent* source) override;
  AnsiString DisplayName() const override { return Caption.empty() ? TCollectionItem::DisplayName() : Caption; }
  AnsiString Caption;
  int Width;
  TAlignment Alignment;
};

class TListColumns : public TOwnedCollection {
  VCL_CLASS(TListColumns, TOwnedCollection)
public:
  using TOwnedCollection::Construct;
  void Construct(TPersistent* owner);
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
};

VCL_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)

class TCustomListView : public TWinControl {
  VCL_CLASS(TCustomListView, TWinControl)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;
  TListColumns* Columns() const { return columns_; }
  void SetColumns(TListColumns* columns) { columns_->Assign(columns); }
  TViewStyle ViewStyle;
  bool ReadOnly;
  bool RowSelect;

private:
  TListColumns* columns_;
};

class TListView : public TCustomListView {
  VCL_CLASS(TListView, TCustomListView)
};

}  // namespace vcl
