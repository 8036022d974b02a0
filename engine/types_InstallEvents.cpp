/*
 * Provides the class implementations for the four event parameter classes.
 */
#include "engine/types_InstallEvents.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TMessageParameter);
VCL_CLASS_IMPLEMENT(TDiskParameter);
VCL_CLASS_IMPLEMENT(TFileStatusParameter);
VCL_CLASS_IMPLEMENT(TDownloadStatusParameter);

}  // namespace engine
