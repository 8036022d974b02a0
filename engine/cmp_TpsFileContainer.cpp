/*
 * Implements the companion path specifier that resolves to its file container's full destination
 * directory. SetFileContainer sets the container link and Notification clears it when the
 * container is removed. Each lookup therefore tests it for null and falls back to a fixed
 * unknown-container text or an empty path. Loaded frees the container's earlier companion and
 * makes this one the companion. SetName lets such a companion take a name already in use by
 * renaming the component that holds it.
 */
#include "engine/cmp_TpsFileContainer.h"

#include "engine/cmp_TFileContainer.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/cmp_TInstallGroup.h"
#include "engine/routines_InstallState.h"
#include "support/routines_Components.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TpsFileContainer,
                    vcl::Property<&TpsFileContainer::FileContainer, &TpsFileContainer::SetFileContainer>(
                        "FileContainer"));

namespace {
constexpr const char* kUnknownContainer = "Path specifier for unknown file container";
}

void TpsFileContainer::Construct(vcl::TComponent* owner) {
  TCustomPathSpecifier::Construct(owner);
  fileContainer_ = nullptr;
  NamingByContainer = false;
}

void TpsFileContainer::Construct(vcl::TComponent* owner, TFileContainer* fileContainer) {
  Construct(owner);
  SetFileContainer(fileContainer);
}

void TpsFileContainer::SetFileContainer(TFileContainer* value) {
  fileContainer_ = value;
  // The container's removal then reaches Notification, which drops the link.
  if (value) value->FreeNotification(this);
}

void TpsFileContainer::Loaded() {
  TCustomPathSpecifier::Loaded();
  if (!fileContainer_) return;
  // Nothing is replaced when the container has no companion yet or already points here.
  TpsFileContainer* old = fileContainer_->Companion;
  if (!old || old == this) return;
  vcl::Free(old);
  fileContainer_->Companion = this;
  // The container is told when this companion is freed.
  FreeNotification(fileContainer_);
}

void TpsFileContainer::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TCustomPathSpecifier::Notification(component, operation);
  if (operation == vcl::opRemove && component == fileContainer_) fileContainer_ = nullptr;
}

void TpsFileContainer::SetName(const AnsiString& newName) {
  if (NamingByContainer) {
    TCustomPathSpecifier::SetName(newName);
    return;
  }
  try {
    TCustomPathSpecifier::SetName(newName);
    return;
  } catch (const rtl::Exception&) {
    vcl::TComponent* holder = Owner() ? Owner()->FindComponent(newName) : nullptr;
    if (!holder || holder == this) return;  // not a clash: the old name stays
    // The counter grows on each clash, so successive holders get distinct nameClash names.
    ++NameClashCounter;
    support::SetUniqueName(holder, "nameClash" + std::to_string(NameClashCounter));
  }
  // This is reached only after the holder was renamed, so the name is now free.
  TCustomPathSpecifier::SetName(newName);
}

void TpsFileContainer::Validate(vcl::TComponent* component) {
  if (component &&
      (component->Is<TFileContainer>() || component->Is<TCustomInstallGroup>() || component->Is<TCustomInstallFile>()))
    throw IEPathSpecifier::Create("A file container cannot reference another file container or group");
}

AnsiString TpsFileContainer::GetDescription() {
  if (!fileContainer_) return kUnknownContainer;
  return "Path into which " + fileContainer_->Description + " will be installed";
}

AnsiString TpsFileContainer::GetShortName() {
  if (!fileContainer_) return kUnknownContainer;
  return "<" + fileContainer_->Description + ">";
}

AnsiString TpsFileContainer::GetPath(vcl::TComponent* component) {
  Validate(component);
  return fileContainer_ ? fileContainer_->GetFullDestDir() : AnsiString();
}

}  // namespace engine
