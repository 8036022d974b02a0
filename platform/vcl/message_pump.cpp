/*
 * Holds one optional pump function; PumpMessages calls it when it is set and otherwise does
 * nothing.
 */
#include "vcl/message_pump.h"

namespace vcl {

namespace {
void (*messagePump)() = nullptr;
}

void PumpMessages() {
  if (messagePump) messagePump();
}

void SetMessagePump(void (*pump)()) { messagePump = pump; }

}  // namespace vcl
