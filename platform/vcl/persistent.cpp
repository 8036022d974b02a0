/*
 * TPersistent's Assign hands the copy to the source's AssignTo. The default AssignTo sends the
 * call back to the destination's AssignError, which always raises EConvertError naming both
 * classes.
 */
#include "vcl/persistent.h"

#include "rtl/format.h"
#include "vcl/internal.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TFiler);
VCL_CLASS_IMPLEMENT(TPersistent);

void TPersistent::Destroy() {
  // Pending reader fixups that target this object are cleared first, so ResolveFixups skips them.
  detail::ForgetReferenceFixups(this);
  TObject::Destroy();
}

void TPersistent::Assign(TPersistent* source) {
  if (!source) AssignError(nullptr);
  source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  AnsiString sourceName = source ? source->ClassName() : "nil";
  throw rtl::EConvertError(rtl::Format("Cannot assign a %s to a %s", {sourceName, ClassName()}));
}

void TPersistent::DefineProperties(TFiler&) {}

}  // namespace vcl
