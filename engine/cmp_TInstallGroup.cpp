/*
 * Registers the stored properties of group dialog options and of groups, and implements both
 * classes. The options object creates its own string list and icon in Construct and frees them in
 * Destroy. Its setters and Assign copy content into those owned objects and never take the
 * caller's pointers, so the options can be copied freely. A group builds its file-container base
 * first and then creates its own options, frees them before the base is torn down, and accepts
 * only the install driver or another group as its container.
 */
#include "engine/cmp_TInstallGroup.h"

#include "engine/cmp_TInstall.h"
#include "engine/cmp_TPathSpecifier.h"

namespace engine {

// The Default(true) marks match the values Construct assigns, so a change to one of these defaults
// has to be made in both places.
VCL_CLASS_IMPLEMENT(TInstallGroupDialogOptions,
                    vcl::Property<&TInstallGroupDialogOptions::AllowChangeDir>("AllowChangeDir").Default(true),
                    vcl::Property<&TInstallGroupDialogOptions::AllowExcludeInclude>("AllowExcludeInclude")
                        .Default(true),
                    vcl::Property<&TInstallGroupDialogOptions::Description,
                                  &TInstallGroupDialogOptions::SetDescription>("Description"),
                    vcl::Property<&TInstallGroupDialogOptions::DisplayDirectory>("DisplayDirectory").Default(true),
                    vcl::Property<&TInstallGroupDialogOptions::SmallIcon,
                                  &TInstallGroupDialogOptions::SetSmallIcon>("SmallIcon"),
                    vcl::Property<&TInstallGroupDialogOptions::ShowRegardlessOfInclude>("ShowRegardlessOfInclude")
                        .Default(true));

VCL_CLASS_IMPLEMENT(TCustomInstallGroup);

// Each entry binds a getter, and a setter where one is given, from the base class that declares
// the member, so streaming a group goes through the same setters as code does.
VCL_CLASS_IMPLEMENT(TInstallGroup,
                    vcl::Property<&TFileRelated::AddToArchive>("AddToArchive").Default(archive::lzcOverwrite),
                    vcl::Property<&TFileRelated::ArchiveFile, &TFileRelated::SetArchiveFile>("ArchiveFile"),
                    vcl::Property<&TFileRelated::ArchiveFileType, &TFileRelated::SetArchiveFileType>(
                        "ArchiveFileType"),
                    vcl::Property<&TInstallObject::Container, &TInstallObject::SetContainer>("Container"),
                    vcl::Property<&TFileContainer::Description>("Description"),
                    vcl::Property<&TInstallContainer::DestDir, &TInstallContainer::SetDestDir>("DestDir"),
                    vcl::Property<&TInstallContainer::DestDirType, &TInstallContainer::SetDestDirType>(
                        "DestDirType"),
                    vcl::Property<&TCustomInstallGroup::DialogOptions, &TCustomInstallGroup::SetDialogOptions>(
                        "DialogOptions"),
                    vcl::Property<&TInstallContainer::Include>("Include").Default(true),
                    vcl::Property<&TInstallContainer::InstallTypes, &TInstallContainer::SetInstallTypes>(
                        "InstallTypes")
                        .Default(kAllInstallTypes),
                    vcl::Property<&TFileRelated::NetLocation, &TFileRelated::SetNetLocation>("NetLocation"),
                    vcl::Property<&TFileContainer::OnAfterInstallObjects>("OnAfterInstallObjects"),
                    vcl::Property<&TInstallContainer::OnAfterProcess>("OnAfterProcess"),
                    vcl::Property<&TFileContainer::OnBeforeInstallObjects>("OnBeforeInstallObjects"),
                    vcl::Property<&TInstallContainer::OnBeforeProcess>("OnBeforeProcess"),
                    vcl::Property<&TFileRelated::OnDataReceived>("OnDataReceived"),
                    vcl::Property<&TFileContainer::OnNewDisk>("OnNewDisk"),
                    vcl::Property<&TFileContainer::OnReplacing>("OnReplacing"),
                    vcl::Property<&TFileContainer::OnStatus>("OnStatus"));

void TInstallGroupDialogOptions::Construct() {
  TPersistent::Construct();
  AllowChangeDir = true;
  AllowExcludeInclude = true;
  // Owned here and freed in Destroy; Description() hands out this pointer, so callers must not
  // free it or keep it past the options' life.
  description_ = vcl::TStringList::Create();
  DisplayDirectory = true;
  smallIcon_ = vcl::TIcon::Create();
  ShowRegardlessOfInclude = true;
}

void TInstallGroupDialogOptions::Destroy() {
  // FreeAndNil leaves both fields nil before the base Destroy runs.
  vcl::FreeAndNil(description_);
  vcl::FreeAndNil(smallIcon_);
  TPersistent::Destroy();
}

void TInstallGroupDialogOptions::Assign(vcl::TPersistent* source) {
  // Any other source, nil included, goes to the base Assign, which handles it or raises its own
  // error.
  if (!source || !source->Is<TInstallGroupDialogOptions>()) {
    TPersistent::Assign(source);
    return;
  }
  auto* other = static_cast<TInstallGroupDialogOptions*>(source);
  AllowChangeDir = other->AllowChangeDir;
  AllowExcludeInclude = other->AllowExcludeInclude;
  // Goes through the setters so the lines and the image are copied into this object's own list and
  // icon; taking other's pointers would leave two owners freeing the same objects.
  SetDescription(other->description_);
  DisplayDirectory = other->DisplayDirectory;
  SetSmallIcon(other->smallIcon_);
  ShowRegardlessOfInclude = other->ShowRegardlessOfInclude;
}

// Assign copies the lines into the existing list, so a pointer handed out earlier by Description()
// stays valid.
void TInstallGroupDialogOptions::SetDescription(vcl::TStrings* value) { description_->Assign(value); }

void TInstallGroupDialogOptions::SetSmallIcon(vcl::TIcon* value) { smallIcon_->Assign(value); }

void TCustomInstallGroup::Construct(vcl::TComponent* owner) {
  TFileContainer::Construct(owner);
  // Built after the base so the container part exists first; freed in Destroy before the base
  // goes.
  dialogOptions_ = TInstallGroupDialogOptions::Create();
}

void TCustomInstallGroup::Destroy() {
  vcl::FreeAndNil(dialogOptions_);
  TFileContainer::Destroy();
}

// Copies into the group's own options; value stays the caller's to free.
void TCustomInstallGroup::SetDialogOptions(TInstallGroupDialogOptions* value) { dialogOptions_->Assign(value); }

void TCustomInstallGroup::SetContainer(TInstallContainer* value) {
  // nil stands for the driver; when there is no driver either, value stays nil, passes the check
  // below and leaves the group without a container.
  if (!value) value = TheInstall;
  // Refused before anything changes, so the group keeps its previous container.
  if (value && !value->Is<TCustomInstall>() && !value->Is<TCustomInstallGroup>())
    throw IEInstallGroup::Create(
        "A TInstallGroup component can only be contained by a TInstall, or another TInstallGroup component");
  TFileContainer::SetContainer(value);
}

}  // namespace engine
