/*
 * Keeps a collection's ordered item list and each item's back-pointer in step. An item joins or
 * leaves only through SetCollection, which calls the collection's private InsertItem and
 * RemoveItem, so both constructing and destroying an item pass through it. InsertItem appends the
 * item, stamps it with the next ID and reports a change. SetIndex moves an item inside the vector.
 * Changes reach the virtual Update only while updateCount_ is zero, with nullptr standing for the
 * whole collection, so BeginUpdate and EndUpdate nest around bulk work and report once at the end.
 */
#include "vcl/collection.h"

#include <algorithm>

#include "rtl/format.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TCollectionItem);
VCL_CLASS_IMPLEMENT(TCollection);
VCL_CLASS_IMPLEMENT(TOwnedCollection);

// --- TCollectionItem ---

void TCollectionItem::Construct(TCollection* collection) {
  TPersistent::Construct();
  // An item class that does not inherit from the collection's item class makes InsertItem throw
  // EListError here, during construction.
  SetCollection(collection);
}

void TCollectionItem::Destroy() {
  // Leaving before the base destroy takes the pointer out of items_, so the collection never keeps
  // a freed item, and loops that free items_.back() until the list is empty can end.
  SetCollection(nullptr);
  TPersistent::Destroy();
}

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection_ == collection) return;
  // The old collection is left first; RemoveItem clears collection_, which is what remains when
  // the new collection is nullptr.
  if (collection_) collection_->RemoveItem(this);
  if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  auto& items = collection_->items_;
  // A linear search over items_, so the cost grows with Count.
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  int current = Index();
  // An item outside any collection, or one already at the requested index, is left as it is
  // without checking bounds.
  if (current < 0 || current == index) return;
  auto& items = collection_->items_;
  if (index < 0 || index >= static_cast<int>(items.size()))
    throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
  // Erase, then insert: with A,B,C, moving A from 0 to 2 erases it to leave B,C and inserts it at
  // 2, giving B,C,A.
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
  // Passes true because every item between the old and new positions now has a different index.
  Changed(true);
}

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

AnsiString TCollectionItem::GetNamePath() const {
  if (!collection_) return ClassName();
  // An owner path "ListView1" and index 2 give "ListView1[2]".
  return rtl::Format("%s[%d]", {collection_->GetNamePath(), Index()});
}

void TCollectionItem::Changed(bool allItems) {
  // Stays silent while an update is open; the closing EndUpdate then reports the whole collection.
  if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

// --- TCollection ---

void TCollection::Construct(TClass itemClass) {
  TPersistent::Construct();
  itemClass_ = itemClass;
}

void TCollection::Destroy() {
  // Setting the count to 1 without a matching EndUpdate keeps each item's removal below from
  // calling Update on a collection that is being destroyed.
  updateCount_ = 1;
  while (!items_.empty()) items_.back()->Free();
  TPersistent::Destroy();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count())
    throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
  return items_[index];
}

// CreateInstance makes an itemClass_ object whose Construct(this) joins this collection, appending
// it with a fresh ID.
TCollectionItem* TCollection::Add() { return CreateInstance<TCollectionItem>(itemClass_, this); }

TCollectionItem* TCollection::Insert(int index) {
  TCollectionItem* item = Add();
  // Add appends the item, so SetIndex moves it from Count-1 to index.
  item->SetIndex(index);
  return item;
}

// Free runs the item's Destroy, which takes it out of items_.
void TCollection::Delete(int index) { Items(index)->Free(); }

void TCollection::Clear() {
  if (items_.empty()) return;
  // Gives one change report for the whole clear instead of one per item; the catch lowers the
  // count again if a Free throws.
  BeginUpdate();
  try {
    while (!items_.empty()) items_.back()->Free();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// nextID_ is only incremented, so a freed item's ID is not handed out again and finds nothing
// here.
TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
  --updateCount_;
  // Changed reports only when this EndUpdate closes the outermost update.
  Changed();
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* source) {
  if (source && source->Is<TCollection>()) {
    auto* other = static_cast<TCollection*>(source);
    BeginUpdate();
    try {
      // Clear and the copies run inside this outer update, so Update fires once, at the final
      // EndUpdate.
      Clear();
      // Each new item has this collection's item class and copies the source item through its own
      // Assign.
      for (TCollectionItem* item : other->items_) Add()->Assign(item);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

AnsiString TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  // Without an owner, the class name stands as the path.
  if (!owner) return ClassName();
  return owner->GetNamePath();
}

void TCollection::InsertItem(TCollectionItem* item) {
  // Throws before any state changes, so a rejected item stays outside the collection.
  if (!item->InheritsFrom(itemClass_)) throw rtl::EListError("Invalid property value");
  items_.push_back(item);
  item->collection_ = this;
  // IDs come from a counter kept per collection, so moving or deleting items never changes an ID.
  item->id_ = nextID_++;
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  // A missing item is tolerated; collection_ is cleared either way.
  if (it != items_.end()) items_.erase(it);
  item->collection_ = nullptr;
  Changed();
}

// --- TOwnedCollection ---

void TOwnedCollection::Construct(TPersistent* owner, TClass itemClass) {
  TCollection::Construct(itemClass);
  owner_ = owner;
}

}  // namespace vcl
