#include "engine/cmp_TFileContainer.h"

#include "engine/cmp_TpsFileContainer.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TFileContainer);

void TFileContainer::Construct(vcl::TComponent* owner) {
  TFileRelated::Construct(owner);
  Companion = nullptr;
  if (!HasOwnPathSpecifier()) return;
  Companion = TpsFileContainer::Create(owner, this);
  Companion->FreeNotification(this);
  Companion->NamingByContainer = true;
  AnsiString name = "psFileContainer";
  for (int i = 1; owner && owner->FindComponent(name); ++i) name = "psFileContainer" + std::to_string(i);
  Companion->SetName(name);
  Companion->NamingByContainer = false;
}

void TFileContainer::Destroy() {
  if (Companion && !Companion->ComponentState().Contains(vcl::csDestroying)) vcl::FreeAndNil(Companion);
  TFileRelated::Destroy();
}

void TFileContainer::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TFileRelated::Notification(component, operation);
  if (operation == vcl::opRemove && component == Companion) Companion = nullptr;
}

}  // namespace engine
