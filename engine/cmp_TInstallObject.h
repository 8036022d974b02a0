// TInstallObject: an install container held by another one (its Container), which
// keeps it in that container's helper list. Every object of a definition but the
// install driver is one. During the install run an object is processed only after
// its container has been.
#pragma once
#include "engine/cmp_TInstallContainer.h"

namespace engine {

class TInstallObject : public TInstallContainer {
  VCL_CLASS(TInstallObject, TInstallContainer)
public:
  // In design state an object dropped on a form starts in the install driver.
  void Construct(vcl::TComponent* owner) override;
  void Loaded() override;
  void ContainerDestroying(TInstallContainer* dying) override;
  void Process() override;  // the gate on the container's Processed flag

  TInstallContainer* Container() const { return container_; }
  // Moves the object to value's helper list; outside loading it then installs into
  // the new container's destination.
  virtual void SetContainer(TInstallContainer* value);

  bool ContainerAssigned;
  bool DefaultContainerPending;

private:
  // Watches the container, whose destruction leaves the object without one.
  void StoreContainer(TInstallContainer* value);
  TInstallContainer* container_;
};

}  // namespace engine
