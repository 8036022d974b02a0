// The gradient panel behind the wizard in the main window.
#pragma once
#include "vcl/ext_ctrls.h"

namespace wizard {

VCL_ENUM(TDirection, bdUp, bdDown, bdLeft, bdRight, bdHorzIn, bdHorzOut, bdVertIn, bdVertOut)

// Paints only a two-colour gradient of 256 bands (128 mirrored pairs for the In and
// Out directions); no bevel, border or caption. Tag -1 marks the main backdrop.
class TBackdrop : public vcl::TCustomPanel {
  VCL_CLASS(TBackdrop, vcl::TCustomPanel)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  void Assign(vcl::TPersistent* source) override;

  TDirection Direction() const { return direction_; }
  void SetDirection(TDirection value);
  vcl::TColor StartColor() const { return startColor_; }
  void SetStartColor(vcl::TColor value);
  vcl::TColor EndColor() const { return endColor_; }
  void SetEndColor(vcl::TColor value);
  // Tag redeclared with the main-backdrop rule.
  int Tag() const { return vcl::TComponent::Tag(); }
  void SetTag(int value);
  bool Locked;

  // Bands from c1 to c2 down the panel, or across it when horizontal; mirrored
  // from both edges towards the middle.
  void FillGradient(vcl::TColor c1, vcl::TColor c2, bool horizontal, bool mirror);

protected:
  void Paint() override;

private:
  TDirection direction_;
  vcl::TColor startColor_;
  vcl::TColor endColor_;
};

// The backdrop whose Tag is -1, or nil.
extern TBackdrop* MainBackdrop;

}  // namespace wizard
