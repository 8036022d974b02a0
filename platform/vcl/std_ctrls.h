// The standard controls: labels, buttons, edits, memos, list and combo boxes, check
// boxes and group boxes.
#pragma once
#include "vcl/controls.h"
#include "vcl/string_list.h"

namespace vcl {

VCL_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)

// A label sizes itself to its text while AutoSize is set (with WordWrap, only its
// height, wrapping at its width; a right-aligned label keeps its right edge).
class TCustomLabel : public TGraphicControl {
  VCL_CLASS(TCustomLabel, TGraphicControl)
public:
  void Construct(TComponent* owner) override;

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout value) { layout_ = value; }
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value) { transparent_ = value; }
  // An ampersand marks the next character as the accelerator (underlined, "&&"
  // shows one ampersand) while set.
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool value) { showAccelChar_ = value; }
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);

  // The lines the caption shows in, wrapped at the width when WordWrap is set.
  std::vector<AnsiString> TextLines() const;
  void AdjustBounds();
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

protected:
  void TextChanged() override { AdjustBounds(); }
  void FontChanged() override { AdjustBounds(); }
  void Paint() override;

private:
  bool autoSize_;
  bool wordWrap_;
  TAlignment alignment_;
  TTextLayout layout_;
  bool transparent_;
  bool showAccelChar_;
  TWinControl* focusControl_;
};

class TLabel : public TCustomLabel {
  VCL_CLASS(TLabel, TCustomLabel)
};

class TButtonControl : public TWinControl {
  VCL_CLASS(TButtonControl, TWinControl)
};

// Click sets the modal result of the form it is on, then fires OnClick.
class TButton : public TButtonControl {
  VCL_CLASS(TButton, TButtonControl)
public:
  void Construct(TComponent* owner) override;
  void Click() override;
  TModalResult ModalResult;
  bool Default;
  bool Cancel;

protected:
  void CreateParams(TCreateParams& params) override;
};

// An edit fires OnChange whenever its text changes, also when code sets it.
class TCustomEdit : public TWinControl {
  VCL_CLASS(TCustomEdit, TWinControl)
public:
  void Construct(TComponent* owner) override;
  bool ReadOnly;
  int MaxLength;
  TNotifyEvent OnChange;

protected:
  void CreateParams(TCreateParams& params) override;
  void TextChanged() override;
  virtual void Change();
};

class TEdit : public TCustomEdit {
  VCL_CLASS(TEdit, TCustomEdit)
};

VCL_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)

// A memo's text is its lines joined with CR LF.
class TCustomMemo : public TCustomEdit {
  VCL_CLASS(TCustomMemo, TCustomEdit)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;
  TStrings* Lines() const { return lines_; }
  void SetLines(TStrings* lines) { lines_->Assign(lines); }
  TScrollStyle ScrollBars;
  bool WordWrap;
  TAlignment Alignment;

protected:
  AnsiString GetText() const override { return lines_->Text(); }
  void SetTextValue(const AnsiString& text) override { lines_->SetText(text); }
  void TextChanged() override {}  // the lines report their own changes

private:
  TStringList* lines_;
};

class TMemo : public TCustomMemo {
  VCL_CLASS(TMemo, TCustomMemo)
};

// The items of a list or combo box: strings with objects, kept in order of text
// while Sorted is set. Replacing an item's text keeps its place and its object.
class TListItemStrings : public TStringList {
  VCL_CLASS(TListItemStrings, TStringList)
public:
  int AddObject(const AnsiString& s, TObject* obj) override;
  bool SortedItems() const { return sortedItems_; }
  void SetSortedItems(bool sorted);

private:
  bool sortedItems_;
};

VCL_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)

class TCustomListBox : public TWinControl {
  VCL_CLASS(TCustomListBox, TWinControl)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;
  TStrings* Items() const { return items_; }
  void SetItems(TStrings* items) { items_->Assign(items); }
  bool Sorted() const { return items_->SortedItems(); }
  void SetSorted(bool sorted) { items_->SetSortedItems(sorted); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);  // -1 or an item's index
  bool MultiSelect;
  int ItemHeight;
  TListBoxStyle Style;

private:
  TListItemStrings* items_;
  int itemIndex_;
};

class TListBox : public TCustomListBox {
  VCL_CLASS(TListBox, TCustomListBox)
};

VCL_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

// Choosing an item puts its text into the edit part (and fires OnChange).
class TCustomComboBox : public TCustomEdit {
  VCL_CLASS(TCustomComboBox, TCustomEdit)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;
  TStrings* Items() const { return items_; }
  void SetItems(TStrings* items) { items_->Assign(items); }
  bool Sorted() const { return items_->SortedItems(); }
  void SetSorted(bool sorted) { items_->SetSortedItems(sorted); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  TComboBoxStyle Style;
  int DropDownCount;

private:
  TListItemStrings* items_;
  int itemIndex_;
};

class TComboBox : public TCustomComboBox {
  VCL_CLASS(TComboBox, TCustomComboBox)
};

VCL_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

// Changing the state clicks the box.
class TCheckBox : public TButtonControl {
  VCL_CLASS(TCheckBox, TButtonControl)
public:
  void Construct(TComponent* owner) override;
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  bool AllowGrayed;
  TAlignment Alignment;
  void Press() override { SetChecked(!Checked()); }

protected:
  void CreateParams(TCreateParams& params) override;

private:
  TCheckBoxState state_;
};

class TCustomGroupBox : public TCustomControl {
  VCL_CLASS(TCustomGroupBox, TCustomControl)
public:
  void Construct(TComponent* owner) override;
  TRect ClientRect() const override;  // inside the frame, below the caption
};

class TGroupBox : public TCustomGroupBox {
  VCL_CLASS(TGroupBox, TCustomGroupBox)
};

}  // namespace vcl
