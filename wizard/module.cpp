/*
 * Registers the backdrop and label classes for streaming at module start and unregisters them at
 * shutdown, with one shared table keeping both lists the same.
 */
#include "wizard/module.h"

#include "wizard/cmp_Rotate3DLabel.h"
#include "wizard/cmp_TBackDrop.h"

namespace wizard {

namespace {

const vcl::TClass kStreamedClasses[] = {TBackdrop::StaticClass(), TLabelStyle::StaticClass(),
                                        TRotate3DLabel::StaticClass()};

void Startup() {
  for (vcl::TClass cls : kStreamedClasses) vcl::RegisterClass(cls);
}

void Shutdown() {
  for (vcl::TClass cls : kStreamedClasses) vcl::UnregisterClass(cls);
}

}  // namespace

rtl::ModuleEntry Module() { return {"wizard", &Startup, &Shutdown}; }

}  // namespace wizard
