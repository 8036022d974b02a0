// TComponent: ownership, names, component state and free notification.
//
// An owner keeps its components in creation order, finds them by name through an
// index, and frees them last first when it is destroyed. A component being freed
// notifies (opRemove) every component that asked for its FreeNotification, whatever
// their owners; its owner hears of it too. So a component holding a reference to
// another asks for its FreeNotification when the reference is set. While an owner
// destroys its components, one nobody asked FreeNotification of is removed silently.
// Notification handlers clear their reference fields directly.
#pragma once
#include <functional>
#include <unordered_map>
#include <vector>

#include "vcl/free_notify_list.h"
#include "vcl/persistent.h"

namespace vcl {

VCL_ENUM(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning,
         csAncestor, csUpdating, csFixups, csFreeNotification, csInline, csDesignInstance)
using TComponentState = TSet<TComponentStateFlag>;

VCL_ENUM(TOperation, opInsert, opRemove)

class TComponent : public TPersistent {
  VCL_CLASS(TComponent, TPersistent)
public:
  // The constructor body: joins owner (nil for none).
  virtual void Construct(TComponent* owner);
  void BeforeDestruction() override;  // sets csDestroying
  // Notifies the free-notification subscribers, frees the owned components last
  // first and leaves the owner.
  void Destroy() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;  // EListError outside 0..ComponentCount-1
  int ComponentIndex() const;               // -1 without an owner
  TComponent* FindComponent(const AnsiString& name) const;  // without case; nullptr

  const AnsiString& Name() const { return name_; }
  // EComponentError "'%s' is not a valid component name" for an invalid identifier,
  // or the owner's ValidateRename refusal; the old name stays in both cases.
  virtual void SetName(const AnsiString& newName);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  TComponentState ComponentState() const { return state_; }
  void IncludeState(TComponentStateFlag flag) { state_.Include(flag); }  // for the filers
  void ExcludeState(TComponentStateFlag flag) { state_.Exclude(flag); }
  void SetDesigning(bool designing, bool setChildren = true);

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  void DestroyComponents();
  void Destroying();  // sets csDestroying on this component and its own ones

  // Asks to be told (Notification opRemove) when component is freed; mutual.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);
  // Told of a component's insertion into or removal from this owner, and of the
  // destruction of one it asked FreeNotification of.
  virtual void Notification(TComponent* component, TOperation operation);
  virtual void Loaded();  // clears csLoading

  // A component may not have the name of another component of this owner (compared
  // without case): EComponentError "A component named %s already exists".
  virtual void ValidateRename(TComponent* component, const AnsiString& curName,
                              const AnsiString& newName);

  // The components a writer stores inside this one. A root lists the components it
  // owns that have no parent component; a parent lists its children.
  virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent*) {}  // the reader's enclosing object

  TPersistent* GetOwner() const override { return owner_; }
  AnsiString GetNamePath() const override { return name_; }

protected:
  virtual void ChangeName(const AnsiString& newName) { name_ = newName; }

private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);
  void RemoveNotification(TComponent* component);
  void SetReference(bool enable);
  // Keep byName_ in step with the names of the components.
  void IndexName(TComponent* component);
  void UnindexName(TComponent* component, const AnsiString& name);

  TComponent* owner_;
  std::vector<TComponent*> components_;
  std::unordered_map<AnsiString, TComponent*> byName_;  // the named components, by upper-case name
  TFreeNotifyList freeNotifies_;
  AnsiString name_;
  int tag_;
  TComponentState state_;
};

bool IsValidIdent(const AnsiString& ident);

}  // namespace vcl
