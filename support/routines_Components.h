// Naming a component uniquely among its owner's components.
#pragma once
#include "vcl/component.h"

namespace support {

// Gives component the name base, or base followed by 1, 2, ... (decimal) when the
// name is refused. A base that can never be accepted (not a valid name, or refused
// more often than the owner has components) raises the renaming error of the first try.
void SetUniqueName(vcl::TComponent* component, const rtl::AnsiString& base);

}  // namespace support
