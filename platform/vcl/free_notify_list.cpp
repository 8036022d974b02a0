/*
 * Keeps components in the order they asked, in a vector that holds nullptr gaps, with a map from
 * each one to its slot, so lookups and removals need no scan.
 */
#include "vcl/free_notify_list.h"

namespace vcl {

bool TFreeNotifyList::Add(TComponent* component) {
  if (index_.Contains(component)) return false;
  index_[component] = order_.size();
  order_.push_back(component);
  return true;
}

void TFreeNotifyList::Remove(TComponent* component) {
  const size_t* place = index_.Find(component);
  if (!place) return;
  order_[*place] = nullptr;
  index_.Erase(component);
  DropTrailingGaps();
  // Gaps left in the middle are closed up once they outnumber the listed ones.
  if (order_.size() <= 2 * index_.Size() + 16) return;
  size_t kept = 0;
  for (TComponent* listed : order_) {
    if (!listed) continue;
    index_[listed] = kept;
    order_[kept++] = listed;
  }
  order_.resize(kept);
}

TComponent* TFreeNotifyList::TakeLast() {
  if (order_.empty()) return nullptr;
  TComponent* last = order_.back();
  order_.pop_back();
  index_.Erase(last);
  // Dropping the trailing gaps keeps the vector's back non-null whenever it is not empty.
  DropTrailingGaps();
  return last;
}

void TFreeNotifyList::DropTrailingGaps() {
  while (!order_.empty() && !order_.back()) order_.pop_back();
}

}  // namespace vcl
