/*
 * Implements component ownership, naming and free notification. An owner keeps components_ in
 * order together with byName_, an upper-case name index, and Insert/Remove together with
 * IndexName/UnindexName keep the two in step. SetName validates through the owner, then updates
 * the index and any published field named after the component. Destruction marks the tree
 * csDestroying, tells each free-notification subscriber, frees owned components from the last, and
 * then leaves the owner. FreeNotification links are mutual, and an opRemove unhooks both
 * directions.
 */
#include "vcl/component.h"

#include <algorithm>

#include "rtl/format.h"
#include "rtl/strings.h"
#include "vcl/internal.h"

namespace vcl {

VCL_CLASS_IMPLEMENT(TComponent,
                    Property<&TComponent::name_, &TComponent::SetName>("Name").NotStored(),
                    Property<&TComponent::tag_>("Tag").Default(0));

bool IsValidIdent(const AnsiString& ident) {
  auto alpha = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  // The first character must be a letter or underscore, and later ones may also be digits:
  // "Button1" and "_x" pass, while "1Button" and "" fail.
  if (ident.empty() || !alpha(ident[0])) return false;
  return std::all_of(ident.begin() + 1, ident.end(), [&](unsigned char c) {
    return alpha(c) || (c >= '0' && c <= '9');
  });
}

void TComponent::Construct(TComponent* owner) {
  TPersistent::Construct();
  // Joining goes through the owner's InsertComponent, which validates the name, indexes it and
  // sends opInsert.
  if (owner) owner->InsertComponent(this);
}

void TComponent::BeforeDestruction() {
  // Marks destruction before Destroy runs; Destroying returns early once the flag is set, so its
  // second call in Destroy does nothing.
  if (!state_.Contains(csDestroying)) Destroying();
}

void TComponent::Destroy() {
  Destroying();
  detail::ForgetLoadedComponent(this);
  // TakeLast empties the list one subscriber at a time; each subscriber drops its link back before
  // its Notification clears its references to this component.
  while (TComponent* subscriber = freeNotifies_.TakeLast()) {
    subscriber->RemoveNotification(this);
    subscriber->Notification(this, opRemove);
  }
  // Owned components are freed while this component still has its owner.
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
  TPersistent::Destroy();
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {index}));
  return components_[index];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const AnsiString& name) const {
  if (name.empty()) return nullptr;
  auto it = byName_.find(rtl::UpperCase(name));
  return it == byName_.end() ? nullptr : it->second;
}

void TComponent::SetName(const AnsiString& newName) {
  if (name_ == newName) return;
  if (!newName.empty() && !IsValidIdent(newName))
    throw rtl::EComponentError(rtl::Format("'%s' is not a valid component name", {newName}));
  if (owner_)
    owner_->ValidateRename(this, name_, newName);
  else
    ValidateRename(nullptr, name_, newName);
  // The published field is cleared under the old name and set again under the new one, so a field
  // named after the old name stops pointing here.
  SetReference(false);
  const AnsiString oldName = name_;
  ChangeName(newName);
  if (owner_) {
    // UnindexName removes the old key only if it still maps to this component, so another
    // component's entry survives.
    owner_->UnindexName(this, oldName);
    owner_->IndexName(this);
  }
  SetReference(true);
}

void TComponent::ValidateRename(TComponent* component, const AnsiString& curName,
                                const AnsiString& newName) {
  // A rename that only changes case is allowed; otherwise FindComponent would find the component
  // itself and refuse.
  if (component && rtl::CompareText(curName, newName) != 0 && FindComponent(newName))
    throw rtl::EComponentError(rtl::Format("A component named %s already exists", {newName}));
}

// A root class may publish a field named after an owned component: keep it pointing
// at the component of that name.
void TComponent::SetReference(bool enable) {
  // Nothing is done for an unowned or unnamed component.
  if (!owner_ || name_.empty()) return;
  const TPropInfo* field = GetPropInfo(owner_->ClassType(), name_);
  // Only a plain field is written, and only when this component's class inherits from the field's
  // class.
  if (field && field->IsField && InheritsFrom(field->PropClass))
    field->SetObj(owner_, enable ? this : nullptr);
}

void TComponent::SetDesigning(bool designing, bool setChildren) {
  if (designing)
    state_.Include(csDesigning);
  else
    state_.Exclude(csDesigning);
  if (setChildren)
    for (TComponent* c : components_) c->SetDesigning(designing);
}

void TComponent::Insert(TComponent* component) {
  components_.push_back(component);
  component->owner_ = this;
  IndexName(component);
}

void TComponent::Remove(TComponent* component) {
  // From the end: an owner frees its components last first.
  auto it = std::find(components_.rbegin(), components_.rend(), component);
  // std::next(it).base() turns the reverse iterator into the forward iterator for the same
  // element.
  if (it != components_.rend()) components_.erase(std::next(it).base());
  UnindexName(component, component->name_);
  component->owner_ = nullptr;
}

void TComponent::IndexName(TComponent* component) {
  // Unnamed components are kept out of the index.
  if (!component->name_.empty()) byName_[rtl::UpperCase(component->name_)] = component;
}

void TComponent::UnindexName(TComponent* component, const AnsiString& name) {
  auto it = byName_.find(rtl::UpperCase(name));
  if (it != byName_.end() && it->second == component) byName_.erase(it);
}

void TComponent::InsertComponent(TComponent* component) {
  // The component is not in byName_ yet, so any match belongs to another component.
  ValidateRename(component, "", component->name_);
  Insert(component);
  component->SetReference(true);
  if (state_.Contains(csDesigning)) component->SetDesigning(true);
  Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
  // An empty new name never collides here, because FindComponent returns nullptr for "".
  ValidateRename(component, component->name_, "");
  Notification(component, opRemove);
  component->SetReference(false);
  Remove(component);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* instance = components_.back();
    // A component carrying csFreeNotification goes through RemoveComponent, so the owner's
    // Notification hears opRemove; others are removed silently.
    if (instance->state_.Contains(csFreeNotification))
      RemoveComponent(instance);
    else
      Remove(instance);
    // Remove has already cleared owner_, so the freed component's Destroy does not try to leave
    // this owner a second time.
    instance->Free();
  }
}

void TComponent::Destroying() {
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  // Recurses, so the whole owned tree is marked before any part of it is freed.
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::FreeNotification(TComponent* component) {
  // The mutual call happens only when Add returns true, which ends the back-and-forth once each
  // side holds the other.
  if (freeNotifies_.Add(component)) component->FreeNotification(this);
  state_.Include(csFreeNotification);
}

void TComponent::RemoveNotification(TComponent* component) { freeNotifies_.Remove(component); }

void TComponent::RemoveFreeNotification(TComponent* component) {
  RemoveNotification(component);
  component->RemoveNotification(this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
  // Any opRemove unhooks the link in both directions, so the link does not outlive the removed
  // component.
  if (operation == opRemove && component) RemoveFreeNotification(component);
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
  // Only the root lists its owned components here.
  if (root != this) return;
  // Components that report a parent are left for their parent to list.
  for (TComponent* c : components_)
    if (!c->HasParent()) proc(c);
}

}  // namespace vcl
