// Install files: the objects that carry one file of the product into a file
// container's destination. Their archive comes from their container unless they
// name one, and by default they do not travel over the net on their own.
#pragma once
#include "engine/cmp_TFileRelated.h"

namespace engine {

class TCustomInstallFile : public TFileRelated {
  VCL_CLASS(TCustomInstallFile, TFileRelated)
public:
  void Construct(vcl::TComponent* owner) override;
  int RegisteredType() override { return rtFile; }
};

}  // namespace engine
