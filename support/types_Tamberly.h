// Types the support library shares with the rest of the suite.
#pragma once
#include "vcl/typinfo.h"

namespace support {

// When an existing file is replaced by the one being installed.
VCL_ENUM(TOverwriteType, owAlways, owNever, owVersion, owDate, owVersionDate)

}  // namespace support
