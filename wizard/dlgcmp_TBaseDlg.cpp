/*
 * Ties install events to the wizard's dialogs through three shared registration lists and
 * CurrentDialogManager. When a dialog component joins registration it adds a page entry or a
 * progress entry (its form class plus itself), and it removes that entry when destroyed; page
 * forms without a component reach the frame through their own DM. A TDialogManager answers only
 * the events that match its ManagerType. The four frame events show a modal TBaseFormContainer
 * built from the page list, and evNewDisk shows the first change-disk form. During copying, the
 * progress forms are made on the first status event and freed on evOperationDone. A cancelled
 * frame or dialog comes out as support::EAIUserAbort.
 */
#include "wizard/dlgcmp_TBaseDlg.h"

#include <algorithm>
#include <cmath>

#include "archive/routines_ArchiveFiles.h"
#include "engine/cmp_TInstall.h"
#include "engine/cmp_TInstallFile.h"
#include "engine/routines_InstallState.h"
#include "support/exceptions_Tamberly.h"
#include "vcl/application.h"
#include "vcl/buttons.h"
#include "vcl/owned.h"
#include "wizard/dlgcmp_TBaseContainer.h"

namespace wizard {

using engine::TheInstall;
using translator::TranslateString;

VCL_CLASS_IMPLEMENT(TCustomBaseInstallDlg);
VCL_CLASS_IMPLEMENT(
    TBaseInstallDlg, vcl::Property<&TCustomBaseInstallDlg::AutoSetFont>("AutoSetFont").Default(true),
    vcl::Property<&TCustomBaseInstallDlg::AutoTranslate>("AutoTranslate").Default(true),
    vcl::Property<&engine::TInstallObject::Container, &engine::TInstallObject::SetContainer>("Container"),
    vcl::Property<&TCustomBaseInstallDlg::DialogManager, &TCustomBaseInstallDlg::SetDialogManager>("DialogManager"),
    vcl::Property<&engine::TInstallContainer::Order>("Order"),
    vcl::Property<&TCustomBaseInstallDlg::OverrideMainTranslator>("OverrideMainTranslator"),
    vcl::Property<&TCustomBaseInstallDlg::ThemeBitmap, &TCustomBaseInstallDlg::SetThemeBitmap>("ThemeBitmap"),
    vcl::Property<&TCustomBaseInstallDlg::TranslateIntoLanguage>("TranslateIntoLanguage").Default(translator::vlUser),
    vcl::Property<&TCustomBaseInstallDlg::OnAfterExecute>("OnAfterExecute"),
    vcl::Property<&TCustomBaseInstallDlg::OnBeforeExecute>("OnBeforeExecute"));
VCL_METHODS_IMPLEMENT(TBaseInstallForm, vcl::Method<&TBaseInstallForm::FormCreate>("FormCreate"),
                      vcl::Method<&TBaseInstallForm::BackBtnClick>("BackBtnClick"),
                      vcl::Method<&TBaseInstallForm::ProceedBtnClick>("ProceedBtnClick"),
                      vcl::Method<&TBaseInstallForm::CancelBtnClick>("CancelBtnClick"),
                      vcl::Method<&TBaseInstallForm::FinalPageClose>("FinalPageClose"));
VCL_CLASS_IMPLEMENT(TBaseInstallForm, vcl::Property<&TBaseInstallForm::DC>("DC"),
                    vcl::Property<&TBaseInstallForm::DM>("DM"),
                    vcl::Property<&TBaseInstallForm::Order>("Order").Default(0));
VCL_CLASS_IMPLEMENT(TBaseDuringCopyForm, vcl::Property<&TBaseDuringCopyForm::DM>("DM"));
VCL_CLASS_IMPLEMENT(
    TDialogManager,
    vcl::Property<&engine::TInstallObject::Container, &engine::TInstallObject::SetContainer>("Container"),
    vcl::Property<&TDialogManager::Height>("Height").Default(395),
    vcl::Property<&TDialogManager::ManagerType>("ManagerType").Default(dmBeforeInstall),
    vcl::Property<&TDialogManager::Position>("Position").Default(tdpCenter),
    vcl::Property<&TDialogManager::RelativeLeftOffset>("RelativeLeftOffset"),
    vcl::Property<&TDialogManager::RelativeTopOffset>("RelativeTopOffset"),
    vcl::Property<&TDialogManager::Width>("Width").Default(478));

// Every manager and component shares these lists; StartDialogRegistration or the first
// registration makes them, and StopDialogRegistration frees them.
TBIFList* BIFList = nullptr;
TDCFList* DCFList = nullptr;
TBIFList* ChangeDiskForms = nullptr;
TDialogManager* CurrentDialogManager = nullptr;

// --- registration ---

void StartDialogRegistration() {
  // Any manager left from an earlier run is forgotten; lists that already exist keep their
  // entries.
  CurrentDialogManager = nullptr;
  if (!BIFList) BIFList = new TBIFList;
  if (!DCFList) DCFList = new TDCFList;
  if (!ChangeDiskForms) ChangeDiskForms = new TBIFList;
}

void StopDialogRegistration() {
  // The lists own their entries, so every registered entry is freed here, and Unregister calls
  // made while the lists are gone do nothing.
  delete BIFList;
  delete DCFList;
  delete ChangeDiskForms;
  BIFList = DCFList = ChangeDiskForms = nullptr;
}

namespace {

TBIFEntry* Register(TBIFList*& list, vcl::TClass formClass, TCustomBaseInstallDlg* dialog) {
  // A list freed by StopDialogRegistration is made again on the next registration.
  if (!list) list = new TBIFList;
  list->push_back(std::make_unique<TBIFEntry>(TBIFEntry{formClass, dialog}));
  return list->back().get();
}

void Unregister(TBIFList* list, TBIFEntry* entry) {
  if (!list) return;
  // Entries are matched by address, so an entry that is not in the list is ignored.
  std::erase_if(*list, [entry](const std::unique_ptr<TBIFEntry>& e) { return e.get() == entry; });
}

// Whether a modal result ends a page or frame as cancelled and confirmed.
void RaiseUnlessOk(vcl::TModalResult result) {
  // Any result other than mrOk, including mrCancel and mrNone, becomes a user abort.
  if (result != vcl::mrOk) throw support::EAIUserAbort();
}

}  // namespace

TBIFEntry* RegisterBIF(vcl::TClass formClass, TCustomBaseInstallDlg* dialog) {
  return Register(BIFList, formClass, dialog);
}

int BIFCount() { return BIFList ? static_cast<int>(BIFList->size()) : 0; }

// BIFCount reports 0 for a missing list, but this throws for a missing list, an index outside
// 0..count-1, or a null entry.
TBIFEntry* GetBIF(int index) {
  if (!BIFList) throw rtl::Exception(TranslateString("The BIFList is NIL"));
  if (index < 0 || index >= BIFCount())
    throw rtl::Exception(rtl::Format(TranslateString("%d is an invalid index in the BIFList"), {index}));
  TBIFEntry* entry = (*BIFList)[index].get();
  if (!entry) throw rtl::Exception(rtl::Format(TranslateString("The %d 'th entry in the BIFList is NIL"), {index}));
  return entry;
}

void UnregisterBIF(TBIFEntry* entry) { Unregister(BIFList, entry); }

TDCFEntry* RegisterDCF(vcl::TClass formClass, TCustomBaseInstallDlg* dialog) {
  return Register(DCFList, formClass, dialog);
}

void UnregisterDCF(TDCFEntry* entry) { Unregister(DCFList, entry); }

// Returns the first dialog manager of the given type whose container is TheInstall; it returns
// nullptr when there are no containers, no install or no match.
TDialogManager* FindDialogManager(TManagerType type) {
  if (!engine::AllContainers) return nullptr;
  for (int i = 0; i < engine::AllContainers->Count(); ++i) {
    engine::TInstallContainer* c = engine::AllContainers->Get(i);
    if (!c->Is<TDialogManager>()) continue;
    auto* manager = static_cast<TDialogManager*>(c);
    if (manager->ManagerType == type && TheInstall && manager->Container() == TheInstall) return manager;
  }
  return nullptr;
}

void ApplyDialogPosition(int position, int dx, int dy, int width, int height, int screenWidth, int screenHeight,
                         int caption, bool roundHalfEven, int& left, int& top) {
  // cx and cy centre the box on the screen: width 477 on a 1024-wide screen gives 273.5, which is
  // 273 truncated and 274 rounded half-even.
  double halfX = screenWidth / 2.0 - width / 2.0, halfY = screenHeight / 2.0 - height / 2.0;
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  int cx = static_cast<int>(roundHalfEven ? std::nearbyint(halfX) : std::trunc(halfX));
  int cy = static_cast<int>(roundHalfEven ? std::nearbyint(halfY) : std::trunc(halfY));
  // Positions outside 0..8 leave left and top as they came in.
  if (position < 0 || position > 8) return;
  // The column is position % 3: 0 places the box dx from the left edge, 1 centres it and shifts it
  // by dx, and 2 places it dx from the right edge.
  switch (position % 3) {
    case 0: left = dx; break;
    case 1: left = cx + dx; break;
    default: left = screenWidth - width - dx; break;
  }
  // The row is position / 3: 0 centres the box vertically plus dy, 1 puts its bottom dy above the
  // screen bottom less the caption height, and 2 places it dy from the top. Position 4 is column
  // 1, row 1.
  switch (position / 3) {
    case 0: top = cy + dy; break;
    case 1: top = screenHeight - caption - height - dy; break;
    default: top = dy; break;
  }
}

// With no install there is nothing to ask, so the abort counts as confirmed.
bool ConfirmUserAbort() { return !TheInstall || TheInstall->QueryUserAbort(); }

void LoadDefaultThemeBitmap(vcl::TPicture* picture) {
  if (picture && TheInstall) picture->Assign(TheInstall->DialogThemeBitmap());
}

// Fills the listed button glyphs and image bitmaps from named resources, but only where the
// control exists and its bitmap is still empty, so pictures already set in the form are kept.
void LoadStoredPictures(vcl::TComponent* form) {
  struct StoredPicture {
    const char* control;
    const char* resource;
  };
  static constexpr StoredPicture kPictures[] = {{"CancelBtn", "CANCELGLYPH"},
                                                {"UnZipImage", "UNZIPIMAGE"},
                                                {"TransferBitmap", "TRANSFERBITMAP"},
                                                {"Image1", "STATUSIMAGE"}};
  for (const StoredPicture& p : kPictures) {
    vcl::TComponent* c = form->FindComponent(p.control);
    vcl::TBitmap* bitmap = nullptr;
    if (c && c->Is<vcl::TBitBtn>()) bitmap = static_cast<vcl::TBitBtn*>(c)->Glyph();
    if (c && c->Is<vcl::TImage>()) bitmap = static_cast<vcl::TImage*>(c)->Picture()->Bitmap();
    if (bitmap && bitmap->Empty()) bitmap->LoadFromResourceName(p.resource);
  }
}

// --- TCustomBaseInstallDlg ---

void TCustomBaseInstallDlg::Construct(vcl::TComponent* owner) {
  engine::TInstallObject::Construct(owner);
  AutoSetFont = true;
  AutoTranslate = true;
  CurrentLanguage = translator::vlEnglish;
  form_ = nullptr;
  dialogManager_ = nullptr;
  Height = 0;
  Order = 0;
  OverrideMainTranslator = false;
  Position = tdpCenter;
  RelativeLeftOffset = RelativeTopOffset = 0;
  TranslateIntoLanguage = translator::vlUser;
  themeBitmap_ = vcl::TPicture::Create();
  Width = 0;
  SetInstallTypes(engine::kAllInstallTypes);
  ProcessedByContainer = false;
  // At design time a new component is attached to the install.
  if (engine::IsDesigning(this) && TheInstall) SetContainer(TheInstall);
}

// The entry records FormClass()'s answer at this moment. progress picks the progress list instead
// of the page list, and the flag is kept so Destroy unregisters from the same list.
void TCustomBaseInstallDlg::JoinRegistration(bool progress, TManagerType type) {
  progressEntry_ = progress;
  entry_ = progress ? RegisterDCF(FormClass(), this) : RegisterBIF(FormClass(), this);
  // Only the watch is set here; unlike SetDialogManager, this does not touch the manager's own
  // dialog list.
  StoreDialogManager(FindDialogManager(type));
}

void TCustomBaseInstallDlg::StoreDialogManager(TDialogManager* value) {
  // Watching the manager is how ContainerDestroying hears that it is going away.
  Unwatch(dialogManager_);
  dialogManager_ = value;
  Watch(value);
}

void TCustomBaseInstallDlg::Destroy() {
  // progressEntry_ picks the list that JoinRegistration used.
  if (entry_) progressEntry_ ? UnregisterDCF(entry_) : UnregisterBIF(entry_);
  entry_ = nullptr;
  SetForm(nullptr);
  vcl::FreeAndNil(themeBitmap_);
  engine::TInstallObject::Destroy();
}

void TCustomBaseInstallDlg::ContainerDestroying(engine::TInstallContainer* dying) {
  engine::TInstallObject::ContainerDestroying(dying);
  // A dying manager is only forgotten; its dialog list is not touched.
  if (dying == dialogManager_) StoreDialogManager(nullptr);
}

void TCustomBaseInstallDlg::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  engine::TInstallObject::Notification(component, operation);
  // A form freed elsewhere clears form_ here, through the free notification that SetForm asked
  // for.
  if (operation == vcl::opRemove && component == form_) form_ = nullptr;
}

void TCustomBaseInstallDlg::SetForm(vcl::TForm* form) {
  if (form == form_) return;
  if (form_) form_->RemoveFreeNotification(this);
  form_ = form;
  if (form_) form_->FreeNotification(this);
}

void TCustomBaseInstallDlg::SetDialogManager(TDialogManager* value) {
  if (value == dialogManager_) return;
  // The new manager adds and watches the component before the old one removes it.
  if (value) value->AddDialog(this);
  if (dialogManager_) dialogManager_->RemoveDialog(this);
  StoreDialogManager(value);
}

void TCustomBaseInstallDlg::SetThemeBitmap(vcl::TPicture* value) { themeBitmap_->Assign(value); }

void TCustomBaseInstallDlg::Translate() {
  if (!form_) return;
  // The returned language becomes CurrentLanguage and is passed in again on the next call; the
  // first call starts from English.
  CurrentLanguage = engine::TranslateFormWith(form_, AutoSetFont, AutoTranslate, OverrideMainTranslator,
                                              TranslateIntoLanguage, CurrentLanguage);
}

void TCustomBaseInstallDlg::AssignTranslationSettings(engine::TBaseTamberlyForm* form) {
  form->AutoSetFont = AutoSetFont;
  form->AutoTranslate = AutoTranslate;
  form->Container = Container();
  form->OverrideMainTranslator = OverrideMainTranslator;
  form->TranslateIntoLanguage = TranslateIntoLanguage;
}

void TCustomBaseInstallDlg::AssignDialogProperties() {
  if (!form_)
    throw rtl::Exception(
        rtl::Format(TranslateString("Cannot AssignDialogProperties for %s because the Dialog is Nil"), {Name()}));
  // Forms of other classes skip these two steps but are still translated.
  if (form_->Is<engine::TBaseTamberlyForm>()) AssignTranslationSettings(static_cast<engine::TBaseTamberlyForm*>(form_));
  if (form_->Is<TBaseInstallForm>()) static_cast<TBaseInstallForm*>(form_)->DC = this;
  Translate();
}

// rtl::EAbort from OnBeforeExecute or ShowDialog gives false and skips OnAfterExecute; EAbort from
// OnAfterExecute is swallowed and the dialog's result is kept. Other exception types leave the
// method.
bool TCustomBaseInstallDlg::Execute() {
  bool result = false;
  try {
    if (OnBeforeExecute) OnBeforeExecute(this);
    result = ShowDialog();
  } catch (const rtl::EAbort&) {
    return false;
  }
  try {
    if (vcl::Application) vcl::Application->ProcessMessages();
    if (OnAfterExecute) OnAfterExecute(this);
  } catch (const rtl::EAbort&) {
  }
  return result;
}

bool TCustomBaseInstallDlg::ShowDialog() {
  // A dialog that cannot show counts as passed.
  if (!CanShow()) return true;
  // The form is owned by the application and made afresh on each call.
  SetForm(vcl::CreateInstance<vcl::TForm>(FormClass(), static_cast<vcl::TComponent*>(vcl::Application)));
  vcl::TModalResult result = vcl::mrNone;
  {
    // The guard clears form_ and then frees the form, even when AssignDialogProperties or
    // ShowModal throws, and it does so before the result is checked.
    vcl::ScopeGuard release([this] {
      vcl::TForm* form = form_;
      SetForm(nullptr);
      vcl::Free(form);
    });
    AssignDialogProperties();
    result = form_->ShowModal();
  }
  RaiseUnlessOk(result);
  return true;
}

void TCustomBaseInstallDlg::ExecuteStandAlone(int code, int standAloneEvent) {
  // Only a component without a manager shows itself, and only on its own event; with a manager,
  // the frame shows its page.
  if (!dialogManager_ && code == standAloneEvent) Execute();
}

void TCustomBaseInstallDlg::AssignPageButtons(std::initializer_list<const char*> okButtons) {
  // Runs after the base AssignDialogProperties has thrown for a missing form, so form_ is set
  // here.
  auto* page = form_->As<TBaseInstallForm>();
  if (vcl::TControl* back = page->Control("BackBtn")) back->SetVisible(false);
  for (const char* name : okButtons)
    if (vcl::TControl* button = page->Control(name)) button->As<vcl::TButton>()->ModalResult = vcl::mrOk;
  if (vcl::TControl* image = page->Control("ThemeBitmap")) AssignThemeBitmap(image->As<vcl::TImage>()->Picture());
}

void TCustomBaseInstallDlg::AssignThemeBitmap(vcl::TPicture* picture) {
  if (!picture) return;
  vcl::TGraphic* own = themeBitmap_->Graphic();
  // The component's own bitmap wins when it holds a non-empty graphic; otherwise the install's
  // default theme bitmap is used.
  if (!own || own->Empty())
    LoadDefaultThemeBitmap(picture);
  else
    picture->Bitmap()->Assign(themeBitmap_->Bitmap());
}

// --- TBaseInstallForm ---

bool TBaseInstallForm::OwnedByForm() const { return Owner() && Owner()->Is<vcl::TCustomForm>(); }

// The frame is the owner only for pages that BuildPages made; for any other page this is nullptr,
// so Next and Previous do nothing and the first/last checks give false.
TBaseFormContainer* TBaseInstallForm::Frame() const {
  return Owner() && Owner()->Is<TBaseFormContainer>() ? static_cast<TBaseFormContainer*>(Owner()) : nullptr;
}

vcl::TControl* TBaseInstallForm::Control(const AnsiString& name) const {
  vcl::TComponent* c = FindComponent(name);
  return c && c->Is<vcl::TControl>() ? static_cast<vcl::TControl*>(c) : nullptr;
}

void TBaseInstallForm::CreateParams(vcl::TCreateParams& params) {
  engine::TBaseTamberlyForm::CreateParams(params);
  if (!OwnedByForm()) return;
  // A page owned by a form becomes a child window of that owner at 0,0 rather than a top-level
  // window.
  params.WndParent = static_cast<vcl::TCustomForm*>(Owner())->Handle();
  params.Style = win::WS_CHILD | win::WS_CLIPSIBLINGS;
  params.X = params.Y = 0;
}

void TBaseInstallForm::Loaded() {
  engine::TBaseTamberlyForm::Loaded();
  if (!OwnedByForm()) return;
  auto* owner = static_cast<vcl::TCustomForm*>(Owner());
  // The page is made hidden and borderless, then given a handle at once and sized to its owner;
  // BuildPages later fits it to the display panel.
  SetVisible(false);
  Position = vcl::poDefault;
  BorderIcons = {};
  SetBorderStyle(vcl::bsNone);
  SetParent(owner);  // the layer's child window of the owner
  Handle();
  SetBounds(0, 0, owner->ClientWidth(), owner->Height());
}

bool TBaseInstallForm::IsFirstPage() { return Frame() && Frame()->IsFirstPage(); }

bool TBaseInstallForm::IsLastPage() { return Frame() && Frame()->IsLastPage(); }

void TBaseInstallForm::CancelNoConfirm() {
  // Inside a frame, mrAbort on the frame lets FormClose pass and makes ShowDialogs throw a user
  // abort. Alone, it ends the page's own modal showing, and ShowDialog's check throws.
  if (TBaseFormContainer* frame = Frame())
    frame->ModalResult = vcl::mrAbort;
  else
    ModalResult = vcl::mrAbort;
}

void TBaseInstallForm::Next() {
  if (TBaseFormContainer* frame = Frame()) frame->NextPage();
}

void TBaseInstallForm::Previous() {
  if (TBaseFormContainer* frame = Frame()) frame->PreviousPage();
}

// Prepare runs each time the page is made current, and then the page is raised above the other
// stacked pages; pages not owned by a form skip both.
void TBaseInstallForm::ActivatePage() {
  if (!OwnedByForm()) return;
  Prepare();
  BringToFront();
}

void TBaseInstallForm::Cancel() {
  // The install is asked first; a refused abort leaves the page as it is.
  if (ConfirmUserAbort()) CancelNoConfirm();
}

void TBaseInstallForm::SetPageDefaults(int order, TManagerType type) {
  Order = order;
  // DM is the install's manager of the given type, or nullptr if there is none; BuildPages keeps a
  // page without a component only when DM equals the current manager.
  DM = FindDialogManager(type);
}

void TBaseInstallForm::FormCreate(vcl::TObject*) {
  LoadStoredPictures(this);
  vcl::TControl* image = Control("ThemeBitmap");
  // A form without an image named ThemeBitmap has nothing more to load.
  if (!image || !image->Is<vcl::TImage>()) return;
  vcl::TPicture* picture = static_cast<vcl::TImage*>(image)->Picture();
  if (!picture->Graphic() || picture->Graphic()->Empty()) LoadDefaultThemeBitmap(picture);
}

void TBaseInstallForm::BackBtnClick(vcl::TObject*) { Previous(); }

void TBaseInstallForm::ProceedBtnClick(vcl::TObject*) { Next(); }

void TBaseInstallForm::CancelBtnClick(vcl::TObject*) { Cancel(); }

void TBaseInstallForm::FinalPageClose(vcl::TObject*, vcl::TCloseAction&) {
  // The installation has ended either way: closing the page is Finish, not Cancel.
  if (ModalResult == vcl::mrCancel) ModalResult = vcl::mrOk;
}

void TBaseInstallForm::FocusIfShown(const AnsiString& name) {
  vcl::TControl* control = Control(name);
  // Focus moves only to a visible windowed control on a visible page, through its parent form's
  // ActiveControl.
  if (!control || !control->Visible() || !Visible() || !control->Is<vcl::TWinControl>()) return;
  if (vcl::TCustomForm* form = vcl::GetParentForm(control))
    form->SetActiveControl(static_cast<vcl::TWinControl*>(control));
}

void TBaseInstallForm::PrepareInformationPage() {
  // Back is hidden when every page before this one skips.
  if (vcl::TControl* back = Control("BackBtn")) back->SetVisible(!IsFirstPage());
  FocusIfShown("ProceedBtn");
}

void TBaseInstallForm::PrepareFinalPage() {
  vcl::TControl* proceed = Control("ProceedBtn");
  vcl::TControl* finish = Control("FinishBtn");
  if (vcl::TControl* back = Control("BackBtn")) back->SetVisible(!IsFirstPage());
  // On the last page Proceed is hidden and Finish is shown in its place; Finish is left alone when
  // there is no Proceed.
  if (proceed) proceed->SetVisible(!IsLastPage());
  if (finish && proceed) finish->SetVisible(!proceed->Visible());
  FocusIfShown("ProceedBtn");
  // When both buttons exist only one of them is visible, so only that one takes the focus.
  FocusIfShown("FinishBtn");
}

// --- TBaseDuringCopyForm ---

void TBaseDuringCopyForm::CancelCopy() {
  // Nothing is stopped unless the user confirms; then the shared compressor, if there is one, and
  // network downloads are flagged to abort.
  if (!ConfirmUserAbort()) return;
  if (engine::SharedCompressor) engine::SharedCompressor->Abort = true;
  archive::NetDownloadAborted = true;
}

// --- TDialogManager ---

void TDialogManager::Construct(vcl::TComponent* owner) {
  engine::TInstallObject::Construct(owner);
  // These defaults match the frame size that FormCreate sets, 478 by 395.
  Height = 395;
  ManagerType = dmBeforeInstall;
  Position = tdpCenter;
  RelativeLeftOffset = RelativeTopOffset = 0;
  Width = 478;
  ProcessedByContainer = false;
}

void TDialogManager::Destroy() {
  // Tracked progress forms are only unhooked here, not freed, because the application owns them.
  for (TBaseDuringCopyForm* form : progressForms_) form->RemoveFreeNotification(this);
  progressForms_.clear();
  dialogs_.clear();
  engine::TInstallObject::Destroy();
}

void TDialogManager::ContainerDestroying(engine::TInstallContainer* dying) {
  // A dying component is taken out of dialogs_ as many times as it was added.
  if (dying && dying->Is<TCustomBaseInstallDlg>()) RemoveDialog(static_cast<TCustomBaseInstallDlg*>(dying));
}

void TDialogManager::Notification(vcl::TComponent* component, vcl::TOperation operation) {
  engine::TInstallObject::Notification(component, operation);
  // A progress form freed elsewhere is dropped from the tracked list here.
  if (operation == vcl::opRemove) std::erase(progressForms_, component);
}

void TDialogManager::AddDialog(TCustomBaseInstallDlg* dialog) {
  if (!dialog)
    throw rtl::Exception(rtl::Format(TranslateString("Cannot add a NIL Dialog to the Dialog Manager %s"), {Name()}));
  // There is no duplicate check: adding the same component twice lists it and watches it twice,
  // and RemoveDialog balances that.
  dialogs_.push_back(dialog);
  Watch(dialog);
}

void TDialogManager::RemoveDialog(TCustomBaseInstallDlg* dialog) {
  if (!dialog) return;
  // One Unwatch runs for each copy erased, matching the Watch made by each AddDialog.
  for (size_t removed = std::erase(dialogs_, dialog); removed > 0; --removed) Unwatch(dialog);
}

void TDialogManager::HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) {
  engine::TInstallObject::HandleEvent(sender, code, po);
  struct FrameEvent {
    int code;
    TManagerType type;
  };
  static constexpr FrameEvent kFrameEvents[] = {{engine::evBeforeInstall, dmBeforeInstall},
                                                {engine::evAfterGoodInstall, dmAfterGoodInstall},
                                                {engine::evAfterBadInstall, dmAfterBadInstall},
                                                {engine::evReboot, dmReboot}};
  // Each manager answers only the event of its own type; for example, a before-install manager
  // ignores evAfterGoodInstall.
  for (const FrameEvent& e : kFrameEvents)
    if (code == e.code && ManagerType == e.type) return ShowDialogs();
  if (ManagerType == dmChangeDisk && code == engine::evNewDisk) return ShowChangeDisk(po);
  // Only the during-copy manager goes on to the status events.
  if (ManagerType != dmDuringCopyFiles) return;
  if (code == engine::evOperationDone) return CloseDuringCopyForms();
  if (code != engine::evFileStatus && code != engine::evDownloadStatus) return;
  // A status event must carry a parameter object of the matching class, or it fails with an
  // exception.
  if (!po) throw translator::IException::CreateFmt("%s got a nil PO parameter", {Name()});
  if (code == engine::evFileStatus) {
    if (!po->Is<engine::TFileStatusParameter>())
      throw translator::IException::CreateFmt("The PO object passed to %s is not a TFileStatusParameter object",
                                              {Name()});
    UpdateDuringCopyForms(static_cast<engine::TFileStatusParameter*>(po), nullptr);
  } else {
    if (!po->Is<engine::TDownloadStatusParameter>())
      throw translator::IException::CreateFmt(
          "The PO object passed to %s is not a TDownloadStatusParameter object", {Name()});
    UpdateDuringCopyForms(nullptr, static_cast<engine::TDownloadStatusParameter*>(po));
  }
}

void TDialogManager::ShowDialogs() {
  // BuildPages reads CurrentDialogManager to choose this manager's pages.
  CurrentDialogManager = this;
  vcl::Owned<TBaseFormContainer> frame;
  // Declared after the frame, so the manager is forgotten before the frame is freed.
  vcl::ScopeGuard forget([] { CurrentDialogManager = nullptr; });
  frame.reset(TBaseFormContainer::Create(static_cast<vcl::TComponent*>(vcl::Application)));
  // poDesigned keeps the bounds set below instead of letting the frame place itself.
  frame->Position = vcl::poDesigned;
  frame->SetHeight(Height);
  frame->SetWidth(Width);
  // The frame is placed after it is sized, so the placement uses this manager's Width and Height
  // with truncated centring.
  frame->SetDialogPosition(Position, RelativeLeftOffset, RelativeTopOffset);
  // With no pages the frame is freed unseen and nothing is thrown.
  if (frame->BuildPages() > 0) {
    // mrAbort comes from a page's cancel, and mrOk from running past the last page.
    if (frame->ShowModal() == vcl::mrAbort) throw support::EAIUserAbort();
    // Once the frame has closed, the main form is repainted and pending messages are handled.
    if (vcl::Application && vcl::Application->MainForm()) vcl::Application->MainForm()->Invalidate();
    if (vcl::Application) vcl::Application->ProcessMessages();
  }
}

void TDialogManager::ShowChangeDisk(vcl::TObject* po) {
  // Only the first registered change-disk form class is used.
  if (!ChangeDiskForms || ChangeDiskForms->empty()) return;
  vcl::Owned<TBaseInstallForm> form(vcl::CreateInstance<TBaseInstallForm>(
      ChangeDiskForms->front()->FormClass, static_cast<vcl::TComponent*>(vcl::Application)));
  CurrentDialogManager = this;
  // Declared after the form, so the manager is forgotten before the form is freed.
  vcl::ScopeGuard forget([] { CurrentDialogManager = nullptr; });
  // A form that belongs to another manager is freed unseen when the function returns.
  if (form->DM == this) {
    if (!po)
      throw rtl::Exception(
          TranslateString("The ParameterObject is Nil in the TDialogManager. Cannot show the change disk form"));
    if (!po->Is<vcl::TList>()) throw rtl::Exception(TranslateString("TChangeDiskDlg--PO is not a TList object"));
    auto* list = static_cast<vcl::TList*>(po);
    // po must be a list whose item 0 is the install file and whose item 1 is the disk parameter.
    if (list->Count() < 2)
      throw rtl::Exception(TranslateString("TChangeDiskDlg--Not engouh parameters for status event"));
    auto* file = static_cast<vcl::TObject*>(list->Get(0));
    auto* disk = static_cast<vcl::TObject*>(list->Get(1));
    if (!file || !file->Is<engine::TCustomInstallFile>())
      throw rtl::Exception("TChangeDiskDlg says bad first parameter");
    if (!disk || !disk->Is<engine::TDiskParameter>())
      throw rtl::Exception("TChangeDiskDlg says bad second parameter");
    static_cast<engine::TCustomInstallFile*>(file)->SetTag(1);
    form->DiskParameter = static_cast<engine::TDiskParameter*>(disk);
    form->Prepare();
    form->Translate();
    // Only mrAbort is turned into a user abort here; other results return normally.
    if (form->ShowModal() == vcl::mrAbort) throw support::EAIUserAbort();
  }
}

void TDialogManager::ShowDuringCopyForms() {
  if (!DCFList) return;
  for (size_t i = 0; i < DCFList->size(); ++i) {
    TDCFEntry* entry = (*DCFList)[i].get();
    // Each entry's form is made so that its DM can be read; forms of other managers are freed by
    // the guard at the end of the iteration.
    vcl::Owned<TBaseDuringCopyForm> form(
        vcl::CreateInstance<TBaseDuringCopyForm>(entry->FormClass, static_cast<vcl::TComponent*>(vcl::Application)));
    if (form->DM != this) continue;
    if (TCustomBaseInstallDlg* dialog = entry->Dialog) {
      dialog->SetForm(form.get());
      // The form is placed by the component's Position, offsets and size, with half-even centring.
      PlaceDialogForm(dialog);
      // The component's translation and font settings hold for its form too.
      dialog->AssignTranslationSettings(form.get());
    }
    form->Prepare();
    form->Translate();
    form->Show();
    // Ownership leaves the guard here; the manager tracks the form and hears if it is freed.
    TBaseDuringCopyForm* shown = form.release();
    progressForms_.push_back(shown);
    shown->FreeNotification(this);
  }
}

void TDialogManager::UpdateDuringCopyForms(engine::TFileStatusParameter* fileStatus,
                                           engine::TDownloadStatusParameter* downloadStatus) {
  // Forms are made on the first status event after each close. When no entry belongs to this
  // manager the list stays empty, so each status event makes and frees the forms again.
  if (progressForms_.empty()) ShowDuringCopyForms();
  // Every form gets both parameters, one of which is nullptr depending on the kind of event.
  for (size_t i = 0; i < progressForms_.size(); ++i) progressForms_[i]->UpdateStatus(fileStatus, downloadStatus);
}

void TDialogManager::CloseDuringCopyForms() {
  // Freed rather than kept hidden: the next round makes fresh ones, and each
  // component's Form is cleared by the free notification.
  std::vector<TBaseDuringCopyForm*> forms;
  // Swapping first empties the tracked list before any form is freed, so Notification calls during
  // the frees find nothing to erase.
  forms.swap(progressForms_);
  for (TBaseDuringCopyForm* form : forms) {
    form->RemoveFreeNotification(this);
    form->Close();
    vcl::Free(form);
  }
}

void TDialogManager::PlaceDialogForm(TCustomBaseInstallDlg* dialog) {
  vcl::TForm* form = dialog->Form();
  if (!form) return;
  int left = form->Left(), top = form->Top();
  ApplyDialogPosition(dialog->Position, dialog->RelativeLeftOffset, dialog->RelativeTopOffset, dialog->Width,
                      dialog->Height, vcl::Screen->Width(), vcl::Screen->Height(), vcl::CaptionHeight(), true, left,
                      top);
  // The component's Width and Height replace the form's own size.
  form->SetBounds(left, top, dialog->Width, dialog->Height);
}

}  // namespace wizard
