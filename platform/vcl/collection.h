// TCollection and TCollectionItem: an owned, ordered list of items of one class,
// stored as "< item ... end >".
#pragma once
#include <vector>

#include "vcl/persistent.h"

namespace vcl {

class TCollection;

class TCollectionItem : public TPersistent {
  VCL_CLASS(TCollectionItem, TPersistent)
public:
  virtual void Construct(TCollection* collection);  // joins collection (nil for none)
  void Destroy() override;                          // leaves its collection

  TCollection* Collection() const { return collection_; }
  void SetCollection(TCollection* collection);
  int ID() const { return id_; }
  int Index() const;
  void SetIndex(int index);
  virtual AnsiString DisplayName() const { return ClassName(); }
  TPersistent* GetOwner() const override;
  AnsiString GetNamePath() const override;

protected:
  void Changed(bool allItems);

private:
  friend class TCollection;
  TCollection* collection_;
  int id_;
};

class TCollection : public TPersistent {
  VCL_CLASS(TCollection, TPersistent)
public:
  virtual void Construct(TClass itemClass);
  void Destroy() override;  // frees the items

  TClass ItemClass() const { return itemClass_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int index) const;  // EListError outside the range
  TCollectionItem* Add();                   // a new item of ItemClass
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  TCollectionItem* FindItemID(int id) const;
  void BeginUpdate();
  void EndUpdate();
  void Assign(TPersistent* source) override;  // copies each item with Assign
  AnsiString GetNamePath() const override;

protected:
  virtual void Update(TCollectionItem*) {}
  void Changed();
  int UpdateCount() const { return updateCount_; }

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);

  TClass itemClass_;
  std::vector<TCollectionItem*> items_;
  int nextID_;
  int updateCount_;
};

// A collection whose owner answers GetOwner (for name paths).
class TOwnedCollection : public TCollection {
  VCL_CLASS(TOwnedCollection, TCollection)
public:
  using TCollection::Construct;
  virtual void Construct(TPersistent* owner, TClass itemClass);
  TPersistent* GetOwner() const override { return owner_; }

private:
  TPersistent* owner_;
};

}  // namespace vcl
