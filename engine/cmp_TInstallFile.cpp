#include "engine/cmp_TInstallFile.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TCustomInstallFile);

void TCustomInstallFile::Construct(vcl::TComponent* owner) {
  TFileRelated::Construct(owner);
  Net = false;
}

}  // namespace engine
