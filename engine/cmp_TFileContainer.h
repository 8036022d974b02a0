// TFileContainer: a container of install files and sub-containers (directories,
// groups, the install driver), walked through the tree.
#pragma once
#include "engine/cmp_TFileRelated.h"

namespace engine {

class TFileContainer : public TFileRelated {
  VCL_CLASS(TFileContainer, TFileRelated)
public:
  int RegisteredType() override { return rtFileContainer; }

  AnsiString Description;
};

}  // namespace engine
