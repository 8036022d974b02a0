// The message pump of long work below the forms (extraction, downloads): the
// application's ProcessMessages once the forms have started, nothing in a program
// that starts only the object model (the loader), which so links no forms.
#pragma once

namespace vcl {

// Delivers what is pending on the screen and in the message queue, if anything pumps.
void PumpMessages();
// Set by the forms' start-up, cleared (nullptr) at their shutdown.
void SetMessagePump(void (*pump)());

}  // namespace vcl
