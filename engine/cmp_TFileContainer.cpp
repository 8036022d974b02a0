#include "engine/cmp_TFileContainer.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TFileContainer);

}  // namespace engine
