// TFileContainer: a container of install files and sub-containers (directories,
// groups, the install driver), walked through the tree. A container that has its
// own path specifier makes a companion TpsFileContainer standing for its directory.
#pragma once
#include "engine/cmp_TFileRelated.h"

namespace engine {

class TpsFileContainer;

class TFileContainer : public TFileRelated {
  VCL_CLASS(TFileContainer, TFileRelated)
public:
  void Construct(vcl::TComponent* owner) override;
  void Destroy() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
  int RegisteredType() override { return rtFileContainer; }
  virtual bool HasOwnPathSpecifier() { return true; }

  AnsiString Description;
  TpsFileContainer* Companion;
};

}  // namespace engine
