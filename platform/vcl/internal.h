// State and hooks shared by the class library's own files.
#pragma once
#include <map>

#include "vcl/object.h"

namespace vcl {
class TComponent;
class TPersistent;
}

namespace vcl::detail {

extern std::map<AnsiString, TClass>* classRegistry;  // by upper-case name; made at start-up

// The object model's start-up (the class registry with the non-visual classes) and
// shutdown, which the whole library's start-up and shutdown include.
void StartObjects();
void StopObjects();

// Tells the load sessions in progress that a component is being destroyed, so that
// their Loaded pass skips it.
void ForgetLoadedComponent(TComponent* component);
// Tells the readers alive that an object is being destroyed, so that they drop the
// component references still pending for it (vcl/reader.h).
void ForgetReferenceFixups(TPersistent* instance);

}  // namespace vcl::detail
