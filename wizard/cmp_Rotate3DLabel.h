// A label that draws its caption at any angle, raised, recessed or with a shadow.
#pragma once
#include "vcl/std_ctrls.h"

namespace wizard {

VCL_ENUM(T3DEffectShort, A3dNormal, A3dResit, A3dRaised, A3dShadowed)

// The 3-D look of a label. While AShadeLTSet is True the left-top shade is fixed to
// white and the colour it had is kept aside, to come back when the flag is cleared.
class TLabelStyle : public vcl::TPersistent {
  VCL_CLASS(TLabelStyle, vcl::TPersistent)
public:
  void Construct() override;
  void Assign(vcl::TPersistent* source) override;  // the published settings, then a notice

  int Angle() const { return angle_; }
  void SetAngle(int value);  // outside 0..359: 0
  T3DEffectShort AStyle3D() const { return style3D_; }
  void SetAStyle3D(T3DEffectShort value);
  vcl::TColor AShadeRightBottom() const { return shadeRightBottom_; }
  void SetAShadeRightBottom(vcl::TColor value);
  vcl::TColor AShadeLeftTop() const { return shadeLeftTop_; }
  void SetAShadeLeftTop(vcl::TColor value);
  bool AShadeLTSet() const { return shadeLTSet_; }
  void SetAShadeLTSet(bool value);
  int AHShadeOffSet() const { return hShadeOffset_; }
  void SetAHShadeOffSet(int value);
  int AVShadeOffSet() const { return vShadeOffset_; }
  void SetAVShadeOffSet(int value);
  vcl::TNotifyEvent OnChange;

private:
  friend class TRotate3DLabel;
  void Changed();

  int angle_;
  T3DEffectShort style3D_;
  vcl::TColor shadeRightBottom_;
  vcl::TColor shadeLeftTop_;
  vcl::TColor savedLeftTop_;
  bool shadeLTSet_;
  int hShadeOffset_;
  int vShadeOffset_;
};

// With MyTransparent False the caption sits on a rotated box in Color and is painted
// without its 3-D effect. Tag -1 marks the main label. AutoSize (off) and the
// inherited transparency (on) are fixed and not published.
class TRotate3DLabel : public vcl::TCustomLabel {
  VCL_CLASS(TRotate3DLabel, vcl::TCustomLabel)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  void Assign(vcl::TPersistent* source) override;

  TLabelStyle* LabelStyle() const { return style_; }
  void SetLabelStyle(TLabelStyle* style);
  bool MyTransparent() const { return myTransparent_; }
  void SetMyTransparent(bool value);
  // Alignment and Tag redeclared: a repaint, the main-label rule.
  vcl::TAlignment Alignment() const { return vcl::TCustomLabel::Alignment(); }
  virtual void SetAlignment(vcl::TAlignment value);
  int Tag() const { return vcl::TComponent::Tag(); }
  void SetTag(int value);

protected:
  void Paint() override;

private:
  TLabelStyle* style_;
  bool myTransparent_;
};

// The label whose Tag is -1, or nil.
extern TRotate3DLabel* MainRotate3DLabel;

}  // namespace wizard
