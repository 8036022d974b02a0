/*
 * Registers the main form's class and runs it, refusing build requests that lack an install
 * driver.
 */
#include "wizard/Kelbo1.h"

#include "engine/routines_BuildChecks.h"
#include "vcl/application.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(TInstalator);

int RunInstalator() {
  return vcl::RunStoredMainForm<TInstalator>([](TInstalator*) { engine::RefuseDistributionWithoutDriver(); });
}

}  // namespace wizard
