#include "wizard/Kelbo1.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TInstalator);

}  // namespace wizard
