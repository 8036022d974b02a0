// Caches the runtime library fills on first use; rtl's Shutdown frees them.
#pragma once

namespace rtl::detail {

void FreeConverters();
void FreeCaseTables();

}  // namespace rtl::detail
