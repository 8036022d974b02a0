// TList: an ordered list of untyped references; it never owns its items.
#pragma once
#include <functional>
#include <vector>

#include "vcl/object.h"

namespace vcl {

class TList : public TObject {
  VCL_CLASS(TList, TObject)
public:
  void Destroy() override;

  int Count() const { return static_cast<int>(items_.size()); }
  void* Get(int index) const;            // EListError "List index out of bounds (%d)"
  void Put(int index, void* item);
  void* operator[](int index) const { return Get(index); }
  virtual int Add(void* item);
  virtual void Insert(int index, void* item);  // index 0..Count
  virtual void Delete(int index);
  virtual void Clear();
  int Remove(void* item);        // the index it had, or -1
  int IndexOf(void* item) const;
  void* Extract(void* item);     // removes it and returns it; nullptr when not listed
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }
  void Pack();                   // drops the nil items
  void Sort(const std::function<int(void*, void*)>& compare);

protected:
  [[noreturn]] static void Error(int index);
  void CheckIndex(int index) const;

private:
  std::vector<void*> items_;
};

}  // namespace vcl
