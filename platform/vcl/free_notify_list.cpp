#include "vcl/free_notify_list.h"

namespace vcl {

bool TFreeNotifyList::Add(TComponent* component) {
  if (!index_.emplace(component, order_.size()).second) return false;
  order_.push_back(component);
  return true;
}

void TFreeNotifyList::Remove(TComponent* component) {
  auto it = index_.find(component);
  if (it == index_.end()) return;
  order_[it->second] = nullptr;
  index_.erase(it);
  DropTrailingGaps();
  // Gaps left in the middle are closed up once they outnumber the listed ones.
  if (order_.size() <= 2 * index_.size() + 16) return;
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
  index_.erase(last);
  DropTrailingGaps();
  return last;
}

void TFreeNotifyList::DropTrailingGaps() {
  while (!order_.empty() && !order_.back()) order_.pop_back();
}

}  // namespace vcl
