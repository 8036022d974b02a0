// The Tag -1 rule of the main window's decorations: one component of a kind holds
// Tag -1 and is the kind's main one.
#pragma once
#include "vcl/component.h"

namespace wizard {

// Sets self's Tag: -1 takes the main role from the present holder (its Tag becomes
// 0); another value on the main one gives the role up; the present value changes
// nothing.
template <class T> void SetMainTag(T* self, T*& main, int value) {
  if (value == self->Tag()) return;
  if (value == -1) {
    if (main) main->vcl::TComponent::SetTag(0);
    main = self;
  } else if (main == self) {
    main = nullptr;
  }
  self->vcl::TComponent::SetTag(value);
}

}  // namespace wizard
