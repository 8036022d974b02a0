/*
 * Links an install object to its container. Setting a container moves the object between helper
 * lists and watches the new one, loading settles a default container chosen at design time, and
 * processing waits until the container has been processed.
 */
#include "engine/cmp_TInstallObject.h"

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TPathSpecifier.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TInstallObject);

void TInstallObject::Construct(vcl::TComponent* owner) {
  TInstallContainer::Construct(owner);
  container_ = nullptr;
  ContainerAssigned = false;
  DefaultContainerPending = false;
  // The driver is stored directly, not through SetContainer, so ContainerAssigned stays false
  // until the stream or code sets Container.
  if (IsDesigning(this) && TheInstall) {
    DefaultContainerPending = true;
    TheInstall->AddHelper(this);
    StoreContainer(TheInstall);
    StoreDestDirType(StandardSpecifier<TpsContainerDestDir>());
    destDir_.clear();
    DefaultDestDirTypePending = true;
  }
}

void TInstallObject::Loaded() {
  // Loading ended without a streamed Container: SetContainer(nullptr) replaces the design-time
  // default, and an override may map nil to another container.
  if (DefaultContainerPending && !ContainerAssigned) SetContainer(nullptr);
  DefaultContainerPending = false;
  TInstallContainer::Loaded();
}

void TInstallObject::ContainerDestroying(TInstallContainer* dying) {
  TInstallContainer::ContainerDestroying(dying);
  if (dying == container_) SetContainer(nullptr);
}

void TInstallObject::Process() {
  if (TheInstall && IsInstalling() && container_ && !container_->Processed) return;
  TInstallContainer::Process();
}

void TInstallObject::SetContainer(TInstallContainer* value) {
  ContainerAssigned = true;
  if (value == container_) return;
  // Added to the new container's helpers before it leaves the old one.
  if (value) value->AddHelper(this);
  if (container_) container_->RemoveHelper(this);
  StoreContainer(value);
  // While loading only the link changes; the streamed DestDirType and DestDir are kept.
  if (ComponentState().Contains(vcl::csLoading)) return;
  if (value) {
    StoreDestDirType(StandardSpecifier<TpsContainerDestDir>());
    destDir_.clear();
  } else if (DestDirType() && DestDirType()->Is<TpsContainerDestDir>()) {
    StoreDestDirType(nullptr);
  }
}

void TInstallObject::StoreContainer(TInstallContainer* value) {
  Unwatch(container_);
  container_ = value;
  Watch(value);
}

}  // namespace engine
