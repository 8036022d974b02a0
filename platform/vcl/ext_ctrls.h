// Panels, bevels, images and radio groups.
#pragma once
#include "vcl/picture.h"
#include "vcl/std_ctrls.h"

namespace vcl {

VCL_ENUM(TPanelBevel, bvNone, bvLowered, bvRaised, bvSpace)
VCL_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;  // a control's border: bsNone or bsSingle

// The client area lies inside the border width and the bevels.
class TCustomPanel : public TCustomControl {
  VCL_CLASS(TCustomPanel, TCustomControl)
public:
  void Construct(TComponent* owner) override;
  TRect ClientRect() const override;
  TAlignment Alignment;
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel value);
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int value);
  TBorderStyle BorderStyle;

protected:
  void Paint() override;

private:
  TPanelBevel bevelInner_;
  TPanelBevel bevelOuter_;
  int bevelWidth_;
};

class TPanel : public TCustomPanel {
  VCL_CLASS(TPanel, TCustomPanel)
};

VCL_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
VCL_ENUM(TBevelStyle, bsLowered, bsRaised)

class TBevel : public TGraphicControl {
  VCL_CLASS(TBevel, TGraphicControl)
public:
  void Construct(TComponent* owner) override;
  TBevelShape Shape;
  TBevelStyle Style;

protected:
  void Paint() override;
};

// An image shows its picture; with AutoSize it takes the picture's size.
class TImage : public TGraphicControl {
  VCL_CLASS(TImage, TGraphicControl)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;
  TPicture* Picture() const { return picture_; }
  void SetPicture(TPicture* picture) { picture_->Assign(picture); }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Center;
  bool Stretch;
  bool Transparent;

protected:
  void Paint() override;

private:
  void PictureChanged();
  TPicture* picture_;
  bool autoSize_;
};

// A group box of radio choices: its Items, of which ItemIndex is chosen (-1: none).
class TCustomRadioGroup : public TCustomGroupBox {
  VCL_CLASS(TCustomRadioGroup, TCustomGroupBox)
public:
  void Construct(TComponent* owner) override;
  void Destroy() override;
  TStrings* Items() const { return items_; }
  void SetItems(TStrings* items) { items_->Assign(items); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);  // clicks the group when it changes
  int Columns;

private:
  TStringList* items_;
  int itemIndex_;
};

class TRadioGroup : public TCustomRadioGroup {
  VCL_CLASS(TRadioGroup, TCustomRadioGroup)
};

}  // namespace vcl
