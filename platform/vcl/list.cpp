/*
 * Keeps the items as raw pointers in a vector. Index-taking calls check the index and raise
 * EListError naming it. Destroy, Clear and Delete drop only the pointers, never the items. Destroy
 * goes through Clear, and Remove and Extract go through Delete, all of them virtual, so a
 * descendant's overrides see those changes too.
 */
#include "vcl/list.h"

#include <algorithm>

#include "rtl/format.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TList);

void TList::Destroy() {
  Clear();
  TObject::Destroy();
}

void TList::Error(int index) {
  throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
}

void TList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error(index);
}

void* TList::Get(int index) const {
  CheckIndex(index);
  return items_[index];
}

void TList::Put(int index, void* item) {
  CheckIndex(index);
  items_[index] = item;
}

int TList::Add(void* item) {
  items_.push_back(item);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  // Count itself is accepted here, so inserting at Count appends.
  if (index < 0 || index > Count()) Error(index);
  items_.insert(items_.begin() + index, item);
}

void TList::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

void TList::Clear() { items_.clear(); }

int TList::Remove(void* item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

int TList::IndexOf(void* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void* TList::Extract(void* item) {
  int index = IndexOf(item);
  if (index < 0) return nullptr;
  // A listed nil is removed too, but the nullptr returned looks the same as "not listed".
  Delete(index);
  return item;
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[index1], items_[index2]);
}

void TList::Move(int curIndex, int newIndex) {
  // Equal indexes return before any check, so Move(7, 7) on a 3-item list does not raise.
  if (curIndex == newIndex) return;
  // newIndex is checked against the count before the erase. [a, b, c] with Move(0, 2) erases a,
  // leaving [b, c], and inserting at 2 gives [b, c, a].
  CheckIndex(newIndex);
  void* item = Get(curIndex);
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, item);
}

void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(const std::function<int(void*, void*)>& compare) {
  // A negative compare puts a before b; items that compare equal keep their order.
  std::stable_sort(items_.begin(), items_.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

}  // namespace vcl
