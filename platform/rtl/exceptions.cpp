/*
 * Holds the out-of-line definition of Abort, which throws EAbort by value.
 */
#include "rtl/exceptions.h"

namespace rtl {

void Abort() { throw EAbort("Operation aborted"); }

}  // namespace rtl
