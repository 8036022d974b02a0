// TDataModule: a non-visual container of components. Like a form, a data module
// class reads its definition (the resources named after its class and its ancestors
// below TDataModule) when it is constructed, then fires OnCreate; CreateNew makes one
// without reading any definition.
#pragma once
#include "vcl/component.h"

namespace vcl {

class TDataModule : public TComponent {
  VCL_CLASS(TDataModule, TComponent)
public:
  // EResNotFound "Resource %s not found" for a class below TDataModule without one.
  void Construct(TComponent* owner) override;
  void BeforeDestruction() override;  // OnDestroy

  template <class T> static T* CreateNew(TComponent* owner) {
    T* module = new T();
    module->createNew_ = true;
    return ConstructObject(module, owner);
  }

  TNotifyEvent OnCreate, OnDestroy;

private:
  bool createNew_;
};

}  // namespace vcl
