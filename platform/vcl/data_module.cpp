/*
 * Builds a data module: unless CreateNew made it, a class below TDataModule must read its
 * definition or the constructor throws. OnCreate then fires, and OnDestroy fires before
 * destruction, both through the application's dispatcher.
 */
#include "vcl/data_module.h"

#include "rtl/format.h"
#include "vcl/application.h"
#include "vcl/reader.h"
#include "vcl/streams.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TDataModule, Property<&TDataModule::OnCreate>("OnCreate"),
                    Property<&TDataModule::OnDestroy>("OnDestroy"));

void TDataModule::Construct(TComponent* owner) {
  TComponent::Construct(owner);
  // TDataModule itself has no definition of its own, so only classes derived from it look for one.
  if (!createNew_ && ClassType() != TDataModule::StaticClass() &&
      !InitInheritedComponent(this, TDataModule::StaticClass()))
    throw EResNotFound(rtl::Format("Resource %s not found", {AnsiString(ClassName())}));
  if (OnCreate) Application->Dispatch([this]() { OnCreate(this); });
}

void TDataModule::BeforeDestruction() {
  if (OnDestroy) Application->Dispatch([this]() { OnDestroy(this); });
  TComponent::BeforeDestruction();
}

}  // namespace vcl
