/*
 * Implements the container base: each container joins AllContainers with a creation number, keeps
 * its helpers ranked by registered type, and counts watch references in both directions so that a
 * dying container tells its watchers, which drop it from their helper lists. Process filters by
 * Include and install type, runs Install over the helpers and writes the uninstall record.
 * Broadcast reuses a cached list of hearer indexes while helpersVersion_ is unchanged.
 * TBaseTamberlyForm applies fonts and translations through TranslateFormWith.
 */
#include "engine/cmp_TInstallContainer.h"

#include <algorithm>

#include "engine/cmp_TFileContainer.h"
#include "engine/cmp_TInstall.h"
#include "engine/cmp_TPathSpecifier.h"
#include "engine/routines_InstallState.h"
#include "engine/routines_UninstallRecord.h"
#include "rtl/strings.h"
#include "support/routines_Strings.h"
#include "vcl/application.h"
#include "vcl/data_module.h"
#include "vcl/forms.h"
#include "vcl/owned.h"

namespace engine {

VCL_CLASS_IMPLEMENT(TInstallContainer);
VCL_CLASS_IMPLEMENT(TBaseTamberlyForm);

namespace {

// Pre-incremented, so the first listed container gets 1 and 0 can mean "never listed".
uint64_t containersCreated = 0;  // the containers ever added to AllContainers

}  // namespace

void TInstallContainer::Construct(vcl::TComponent* owner) {
  if (owner && (owner->Is<vcl::TCustomForm>() || owner->Is<vcl::TDataModule>()) && StandardPathSpecifiers)
    EnsureStandardSpecifiers(owner, true);
  TComponent::Construct(owner);
  helpers_.clear();
  HelpersChanged();
  ProcessedByContainer = false;
  Include = true;
  Processed = false;
  CurrentInstallType = itFull;
  Uninstall = true;
  destDir_.clear();
  destDirType_ = nullptr;
  // itCustom is left out here, yet Process and IsSelected treat itCustom as always selected.
  installTypes_ = {itFull, itDefault, itCompact};
  Order = -1;
  DestDirTypeAssigned = false;
  DefaultDestDirTypePending = false;
  // Only with AllContainers present does the container get a creation number; the third one listed
  // gets 3.
  if (AllContainers) {
    creation_ = ++containersCreated;
    AllContainers->Add(this);
  }
}

void TInstallContainer::Destroy() {
  // Watchers are told before ForgetWatches, which empties the maps TellWatchers reads.
  if (AllContainers) TellWatchers();
  helpers_.clear();
  HelpersChanged();
  ForgetWatches();
  if (AllContainers) AllContainers->Remove(this);
  TComponent::Destroy();
}

// The containers a walk of AllContainers from its end would change, in its order: a
// container that no reference of another watches would not change.
void TInstallContainer::TellWatchers() {
  std::vector<TInstallContainer*> told;
  // Only watchers with a creation number are told; the sort puts the newest first, so watchers
  // created as 2, 5 and 9 are told in the order 9, 5, 2.
  watchers_.ForEach([&](TInstallContainer* watcher, int) {
    if (watcher->creation_) told.push_back(watcher);
  });
  std::sort(told.begin(), told.end(),
            [](const TInstallContainer* a, const TInstallContainer* b) { return a->creation_ > b->creation_; });
  // A watcher freed or no longer watching meanwhile is passed by.
  for (TInstallContainer* watcher : told)
    if (watchers_.Contains(watcher)) watcher->ContainerDestroying(this);
}

void TInstallContainer::ForgetWatches() {
  // Both sides are erased whatever their counts, so neither side keeps a pointer to this
  // container.
  watchers_.ForEach([this](TInstallContainer* watcher, int) { watcher->watched_.Erase(this); });
  watched_.ForEach([this](TInstallContainer* target, int) { target->watchers_.Erase(this); });
  watchers_.Clear();
  watched_.Clear();
}

void TInstallContainer::Watch(TInstallContainer* target) {
  if (!target || target == this) return;
  // References are counted: adding the same helper twice leaves the count at 2, and both
  // references must be dropped before the watch ends.
  ++watched_[target];
  ++target->watchers_[this];
}

void TInstallContainer::Unwatch(TInstallContainer* target) {
  // Not watching target is a no-op; otherwise both counts fall together, keeping watched_[target]
  // equal to target->watchers_[this].
  int* references = watched_.Find(target);
  if (!references) return;
  if (--*references == 0) watched_.Erase(target);
  int* watcher = target->watchers_.Find(this);
  if (--*watcher == 0) target->watchers_.Erase(this);
}

void TInstallContainer::Loaded() {
  if (DefaultDestDirTypePending && !DestDirTypeAssigned) SetDestDirType(nullptr);
  DefaultDestDirTypePending = false;
  TComponent::Loaded();
}

void TInstallContainer::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  TComponent::Notification(component, operation);
  // StoreDestDirType asked for this notification, so a freed specifier leaves no dangling
  // reference.
  if (operation == vcl::opRemove && component == destDirType_) destDirType_ = nullptr;
}

int TInstallContainer::FileContainerCount() { return CompCount(TFileContainer::StaticClass()); }

TFileContainer* TInstallContainer::FileContainers(int index) {
  return static_cast<TFileContainer*>(Comp(index, TFileContainer::StaticClass()));
}

void TInstallContainer::SetDestDir(const AnsiString& value) { destDir_ = value; }

void TInstallContainer::StoreDestDirType(TCustomPathSpecifier* value) {
  destDirType_ = value;
  if (value) value->FreeNotification(this);
}

void TInstallContainer::SetDestDirType(TCustomPathSpecifier* value) {
  DestDirTypeAssigned = true;
  // Any call, even with nullptr, marks the type as assigned; while loading, the value is stored
  // without validation.
  if (!ComponentState().Contains(vcl::csLoading) && value) value->Validate(this);
  StoreDestDirType(value);
}

void TInstallContainer::ContainerDestroying(TInstallContainer* dying) {
  // Only install objects are dropped from the helper list; RemoveHelper also releases the watch on
  // them.
  if (dying->Is<TInstallObject>()) RemoveHelper(dying);
}

void TInstallContainer::ShowStatusMessage(const AnsiString& text) {
  // The message object lives only for this broadcast and is freed when message leaves scope.
  vcl::Owned<TMessageParameter> message(TMessageParameter::Create());
  message->Text = text;
  Broadcast(this, evStatusPush, message.get());
}

void TInstallContainer::HideStatusMessage() { Broadcast(this, evStatusPop, nullptr); }

void TInstallContainer::DoInformationEventControl(TInstallContainer*, int, vcl::TObject*) {}

void TInstallContainer::HandleEvent(TInstallContainer*, int, vcl::TObject*) {}

AnsiString TInstallContainer::GetFullDestDir() {
  if (!destDirType_) return support::RemoveTrailingBackslash(destDir_);
  // A specifier path "C:\Prog\" and DestDir "App\" give "C:\Prog\App".
  return support::RemoveTrailingBackslash(destDirType_->GetPath(this) + destDir_);
}

int TInstallContainer::RegisteredType() {
  throw IEInstallContainer::Create("Class must declare a registered type");
}

void TInstallContainer::AddHelper(TInstallContainer* helper) {
  if (!helper) throw IEInstallContainer::CreateFmt("Cannot add a blank base helper component to %s", {Name()});
  if (helper == this) throw IEInstallContainer::Create("Circular reference");
  // Walks up through the Container of each install object, so any ancestor offered as a helper is
  // refused as a cycle.
  for (vcl::TObject* above = this; above && above->Is<TInstallObject>();) {
    TInstallContainer* next = static_cast<TInstallObject*>(above)->Container();
    if (next == helper) throw IEInstallContainer::Create("Circular reference");
    above = next;
  }
  size_t position = helpers_.size();
  // That class name, in any case, always goes first; otherwise the helper goes in front of the
  // first one of equal or higher rank, so ranks [1,3,5] plus a new 3 give position 1, and an empty
  // list gives position 0.
  if (rtl::SameText(helper->ClassName(), "TINSTALLBDE")) {
    position = 0;
  } else if (!helpers_.empty()) {
    int rank = helper->RegisteredType();
    for (size_t i = 0; i < helpers_.size(); ++i) {
      if (helpers_[i]->RegisteredType() >= rank) {
        position = i;
        break;
      }
    }
  }
  helpers_.insert(position, helper);
  HelpersChanged();
  Watch(helper);
}

void TInstallContainer::Process() {
  try {
    // The before-events run even for an object that is then excluded or not of the current install
    // type.
    if (OnBeforeProcess) OnBeforeProcess(this);
    Broadcast(this, evBeforeProcess, nullptr);
    if (!Include) return;
    Broadcast(this, evProcessIncluded, nullptr);
    if (CurrentInstallType != itCustom && !installTypes_.Contains(CurrentInstallType)) return;
    Install();
    Processed = true;
    // The record is written only when a driver exists and Uninstall is set.
    if (TheInstall && Uninstall) WriteUninstallInfo(UninstallRecordKey());
    if (OnAfterProcess) OnAfterProcess(this);
    Broadcast(this, evAfterProcess, nullptr);
  } catch (const rtl::EAbort&) {
    // the object is skipped
  }
}

void TInstallContainer::Install() {
  Processed = true;
  // The count is taken once; only helpers flagged ProcessedByContainer are processed here.
  int count = HelperCount();
  for (int i = 0; i < count; ++i) {
    TInstallContainer* helper = Helpers(i);
    if (helper->ProcessedByContainer) helper->Process();
  }
}

bool TInstallContainer::IsSelected() {
  return Include && (CurrentInstallType == itCustom || installTypes_.Contains(CurrentInstallType));
}

void TInstallContainer::AfterReboot() {}

void TInstallContainer::Retranslate() {}

void TInstallContainer::RemoveHelper(vcl::TObject* helper) {
  if (!helper) return;
  for (size_t i = 0; i < helpers_.size(); ++i) {
    TInstallContainer* listed = helpers_[i];
    // Only the first match is removed and unwatched once; a helper listed twice keeps its other
    // entry and reference.
    if (listed != helper) continue;
    helpers_.erase(i);
    HelpersChanged();
    Unwatch(listed);
    return;
  }
}

void TInstallContainer::WriteUninstallInfo(const AnsiString&) {}

TInstallContainer* TInstallContainer::Helpers(int index) const {
  if (index < 0 || index >= HelperCount())
    throw IEInstallContainer::CreateFmt(
        "Tried to reference a helper component in the following component: %s. The following index was used: %d",
        {Name(), index});
  return helpers_[static_cast<size_t>(index)];
}

TInstallContainer* TInstallContainer::Comp(int index, vcl::TClass componentType) const {
  int seen = 0;
  for (TInstallContainer* helper : helpers_) {
    // The && means seen advances only on matches: for helpers [File, Dir, File], Comp(1, File)
    // returns the third.
    if (helper->InheritsFrom(componentType) && seen++ == index) return helper;
  }
  // The message names the class where its last placeholder asks for a number.
  AnsiString format = translator::TranslateString(
      "Bad call to the Comp procedure which returns a TInstallObject for a TInstallContainer component. The "
      "parameters are probably reversed. Index: %d, ComponentType: %d");
  // The translated format's last %d becomes %s so that the class name, or "nil", fits; a
  // translation without %d is used unchanged.
  size_t last = format.rfind("%d");
  if (last != AnsiString::npos) format.replace(last, 2, "%s");
  throw IEInstallContainer::CreateTranslatedFmt(format, {index, componentType ? componentType->Name : "nil"});
}

int TInstallContainer::CompCount(vcl::TClass componentType) const {
  int count = 0;
  for (TInstallContainer* helper : helpers_)
    if (helper->InheritsFrom(componentType)) ++count;
  return count;
}

void TInstallContainer::FreeHelpersOfClass(vcl::TClass componentType) {
  // Walks from the end because freeing a helper can take it, and possibly others, out of this list
  // through ContainerDestroying; indexes past the new end are passed by.
  for (int i = HelperCount() - 1; i >= 0; --i) {
    if (i >= HelperCount()) continue;
    TInstallContainer* helper = helpers_[static_cast<size_t>(i)];
    if (helper->InheritsFrom(componentType)) helper->Free();
  }
}

void TInstallContainer::Broadcast(TInstallContainer* sender, int code, vcl::TObject* po) {
  const int count = HelperCount();
  const uint64_t version = helpersVersion_;
  // hearersOf_ stores version + 1 so that its 0 can mean "never taken"; a change of the helpers
  // makes the cache stale.
  if (hearersOf_ != version + 1) {
    hearers_.clear();
    for (size_t i = 0; i < helpers_.size(); ++i)
      if (helpers_[i]->RegisteredType() >= rtFile && helpers_[i]->HearsBroadcasts()) hearers_.push_back(i);
    hearersOf_ = version + 1;
  }
  // While the helpers stay as they were, only the hearers are visited; once a receiver
  // changes them, the walk goes on index by index.
  size_t next = 0;
  for (int i = 0; i < count; ++i) {
    if (helpersVersion_ == version) {
      if (next == hearers_.size()) return;
      // The fast path jumps i straight to the next hearer.
      i = static_cast<int>(hearers_[next++]);
      helpers_[static_cast<size_t>(i)]->HandleEvent(sender, code, po);
      continue;
    }
    // After a receiver has changed the list, the slow path goes on from the following index and
    // checks only the registered type, not HearsBroadcasts.
    TInstallContainer* helper = Helpers(i);
    if (helper->RegisteredType() >= rtFile) helper->HandleEvent(sender, code, po);
  }
}

void TInstallContainer::SetInstallType(TInstallType value) {
  // The walk uses a copy of the helper list, so a helper changing the list meanwhile does not
  // disturb it.
  for (TInstallContainer* helper : std::vector<TInstallContainer*>(helpers_.begin(), helpers_.end()))
    helper->SetInstallType(value);
  CurrentInstallType = value;
}

void TInstallContainer::SetInstallTypes(TInstallTypeSet value) {
  installTypes_ = value.Empty() ? TInstallTypeSet{itFull} : value;
}

TDistributeType GetDistributeType() { return TheInstall ? TheInstall->DistributeType : dtTraditionalNet; }

bool IsDesigning(const vcl::TComponent* component) {
  return component->ComponentState().Contains(vcl::csDesigning);
}

bool IsInstalling() { return TheInstall && TheInstall->Installing; }

// --- TBaseTamberlyForm ---

void TBaseTamberlyForm::Construct(vcl::TComponent* owner) {
  vcl::TForm::Construct(owner);
  AutoSetFont = true;
  AutoTranslate = true;
  Container = nullptr;
  CurrentLanguage = translator::vlEnglish;
  OverrideMainTranslator = false;
  TranslateIntoLanguage = translator::vlUser;
  // Set after the inherited construction, so this charset replaces whatever the stored layout
  // gave.
  Font()->SetCharset(vcl::ANSI_CHARSET);
}

void TBaseTamberlyForm::Translate() {
  // The returned language becomes the form's CurrentLanguage for the next translation.
  CurrentLanguage = TranslateFormWith(this, AutoSetFont, AutoTranslate, OverrideMainTranslator,
                                      TranslateIntoLanguage, CurrentLanguage);
  // Pending messages are processed before returning.
  if (vcl::Application) vcl::Application->ProcessMessages();
}

translator::TVornLanguage TranslateFormWith(vcl::TControl* form, bool autoSetFont, bool autoTranslate,
                                            bool overrideMain, translator::TVornLanguage intoLanguage,
                                            translator::TVornLanguage current) {
  // The font is applied even when autoTranslate is off, in which case current comes back
  // unchanged.
  if (autoSetFont) {
    if (overrideMain)
      translator::ApplyGlobalFontInto(intoLanguage, form, false);
    else
      translator::ApplyGlobalFont(form, false);
  }
  if (!autoTranslate) return current;
  return overrideMain ? translator::TranslateGlobalInto(current, intoLanguage, form)
                      : translator::TranslateGlobal(current, form);
}

}  // namespace engine
