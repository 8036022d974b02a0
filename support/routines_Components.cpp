#include "support/routines_Components.h"

#include <exception>

namespace support {

void SetUniqueName(vcl::TComponent* component, const rtl::AnsiString& base) {
  std::exception_ptr firstRefusal;
  try {
    component->SetName(base);
    return;
  } catch (const rtl::Exception&) {
    firstRefusal = std::current_exception();
  }
  // Only a clash with another component of the owner can refuse a valid name, and
  // there are no more clashes than the owner has components.
  if (vcl::IsValidIdent(base)) {
    int tries = component->Owner() ? component->Owner()->ComponentCount() : 0;
    for (int n = 1; n <= tries; ++n) {
      try {
        component->SetName(base + std::to_string(n));
        return;
      } catch (const rtl::Exception&) {
        // refused: try the next number
      }
    }
  }
  std::rethrow_exception(firstRefusal);
}

}  // namespace support
