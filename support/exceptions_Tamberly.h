// The toolkit's exception roots: EAI for the errors of an install run, and
// ECustomTamberlyAbnormal for the toolkit's own tree (archive component, system
// routines, translated exceptions).
#pragma once
#include "rtl/exceptions.h"

namespace support {

RTL_DECLARE_EXCEPTION(EAI, rtl::Exception);

// The user confirmed cancelling the installation. Deliberately not an EAbort: it
// travels up as an ordinary exception until the install driver recognises it. Its
// message is fixed English text, never translated.
class EAIUserAbort : public EAI {
public:
  EAIUserAbort() : EAI("Installation aborted by the user") {}
  const char* ClassName() const noexcept override { return "EAIUserAbort"; }
};

RTL_DECLARE_EXCEPTION(ECustomTamberlyAbnormal, rtl::Exception);
RTL_DECLARE_EXCEPTION(ETamberlyAbnormal, ECustomTamberlyAbnormal);
RTL_DECLARE_EXCEPTION(EVornCompress, ETamberlyAbnormal);
RTL_DECLARE_EXCEPTION(EvcDiskFull, EVornCompress);
RTL_DECLARE_EXCEPTION(EvcAborted, EVornCompress);
RTL_DECLARE_EXCEPTION(EAPIRoutines, ETamberlyAbnormal);

}  // namespace support
