// The components a component tells of its destruction: each once, in the order they
// asked. Asking, dropping and finding one cost the same however many have asked, so
// that a path specifier that every file of a definition refers to stays cheap.
#pragma once
#include <cstddef>
#include <vector>

#include "vcl/small_map.h"

namespace vcl {

class TComponent;

class TFreeNotifyList {
public:
  bool Contains(TComponent* component) const { return index_.Contains(component); }
  bool Empty() const { return index_.Empty(); }
  // False when the component is listed already.
  bool Add(TComponent* component);
  void Remove(TComponent* component);
  // The one that asked last, taken off the list; nullptr when it is empty.
  TComponent* TakeLast();

private:
  void DropTrailingGaps();

  std::vector<TComponent*> order_;  // nullptr where one was removed
  SmallMap<TComponent*, size_t> index_;  // each listed one's place in order_
};

}  // namespace vcl
