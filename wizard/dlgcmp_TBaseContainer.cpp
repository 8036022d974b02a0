/*
 * Runs the modal wizard frame that a dialog manager shows. BuildPages turns the registered page
 * entries that belong to CurrentDialogManager into child forms of the frame, sorted by Order.
 * FormShow then shows the first page that does not skip, and the page buttons move through
 * NextPage and PreviousPage. FormClose refuses to close until Finished is set or a page has put
 * mrAbort in ModalResult.
 */
#include "wizard/dlgcmp_TBaseContainer.h"

#include "vcl/application.h"

namespace wizard {

VCL_METHODS_IMPLEMENT(TBaseFormContainer, vcl::Method<&TBaseFormContainer::FormCreate>("FormCreate"),
                      vcl::Method<&TBaseFormContainer::FormClose>("FormClose"),
                      vcl::Method<&TBaseFormContainer::FormDestroy>("FormDestroy"),
                      vcl::Method<&TBaseFormContainer::FormResize>("FormResize"),
                      vcl::Method<&TBaseFormContainer::FormShow>("FormShow"),
                      vcl::Method<&TBaseFormContainer::TabsChange>("TabsChange"),
                      vcl::Method<&TBaseFormContainer::TabsChanging>("TabsChanging"));
VCL_CLASS_IMPLEMENT(TBaseFormContainer);

vcl::TTabControl* TBaseFormContainer::Tabs() const { return FindComponent("Tabs")->As<vcl::TTabControl>(); }

vcl::TPanel* TBaseFormContainer::DisplayPanel() const { return FindComponent("DisplayPanel")->As<vcl::TPanel>(); }

void TBaseFormContainer::FormCreate(vcl::TObject*) {
  Font()->SetCharset(vcl::ANSI_CHARSET);
  // Sizing keeps FormResize from refitting pages while the initial size is set.
  Sizing = true;
  SetHeight(395);
  SetWidth(478);
  Sizing = false;
  Finished = false;
}

void TBaseFormContainer::FitToDisplay(TBaseInstallForm* page) {
  vcl::TPanel* panel = DisplayPanel();
  page->SetBounds(panel->Left(), panel->Top(), panel->Width(), panel->Height());
}

int TBaseFormContainer::BuildPages() {
  if (!CurrentDialogManager)
    throw rtl::Exception(translator::TranslateString("The current dialog manager is not defined"));
  pages_.clear();
  for (int i = 0; i < BIFCount(); ++i) {
    TBIFEntry* entry = GetBIF(i);
    TCustomBaseInstallDlg* dialog = entry->Dialog;
    // An entry with a component is left out when that component belongs to another manager or
    // CanShow is false; an entry without one is judged by the page's own DM after the page is
    // made.
    if (dialog && (dialog->DialogManager() != CurrentDialogManager || !dialog->CanShow())) continue;
    auto* page = vcl::CreateInstance<TBaseInstallForm>(entry->FormClass, static_cast<vcl::TComponent*>(this));
    if (!dialog && page->DM != CurrentDialogManager) {
      // The frame owns the page, so the page is taken out of the frame's components before it is
      // freed.
      RemoveComponent(page);
      vcl::Free(page);
      continue;
    }
    page->DC = dialog;
    if (dialog) {
      page->Container = dialog->Container();
      page->Order = dialog->Order;
      dialog->SetForm(page);
      // This sets the page's DC and translation settings and translates the page through the
      // component; the component's Order replaces the page's own.
      dialog->AssignDialogProperties();
    }
    Tabs()->Tabs()->Add(page->Caption());
    FitToDisplay(page);
    page->Translate();
    // Every page is shown and stacked in the display area; ActivatePage's BringToFront decides
    // which one is seen.
    page->Show();
    pages_.push_back(page);
  }
  // The exchange sort of the stored pages: not stable (equal orders can swap
  // through a third page).
  std::vector<TBaseInstallForm*>& p = pages_;
  // Orders 10, 5, 0 become 5, 10, 0, then 0, 10, 5, then 0, 5, 10.
  for (size_t i = 0; i < p.size(); ++i)
    for (size_t j = i + 1; j < p.size(); ++j)
      if (p[i]->Order > p[j]->Order) std::swap(p[i], p[j]);
  return PageCount();
}

bool TBaseFormContainer::ShowPage(int index, bool backward) {
  if (index < 0 || index >= PageCount()) return false;
  TBaseInstallForm* page = Pages(index);
  if (page->Skip()) return ShowPage(backward ? index - 1 : index + 1, backward);
  if (!page) return false;
  Tabs()->SetTabIndex(index);
  // The title shows the page's caption in the page's charset.
  Font()->SetCharset(page->Font()->Charset());
  SetCaption(page->Caption());
  page->ActivatePage();
  return true;
}

void TBaseFormContainer::FormShow(vcl::TObject*) {
  // Page 0 is tried backward first, which fails at once if it skips, then forward to the first
  // page that does not skip.
  if (!ShowPage(0, true) && !ShowPage(0, false)) {
    // No page to show: the frame ends at once as finished, never left open empty.
    Finished = true;
    ModalResult = vcl::mrOk;
    return;
  }
  Activate();
}

void TBaseFormContainer::NextPage() {
  int old = Tabs()->TabIndex();
  // From old 2, with pages 3 and 4 skipping and 4 last, the forward search runs off the end and
  // the backward one lands back on 2; the unchanged index ends the frame.
  if (!ShowPage(old + 1, false)) ShowPage(old + 1, true);
  if (Tabs()->TabIndex() == old) {
    Finished = true;
    ModalResult = vcl::mrOk;  // ends the modal showing
  }
}

void TBaseFormContainer::PreviousPage() {
  int current = Tabs()->TabIndex();
  if (!ShowPage(current - 1, true)) ShowPage(current - 1, false);
}

bool TBaseFormContainer::IsFirstPage() {
  // True when every page before the current index skips.
  for (int i = 0; i < Tabs()->TabIndex() && i < PageCount(); ++i)
    if (!Pages(i)->Skip()) return false;
  return true;
}

bool TBaseFormContainer::IsLastPage() { return Tabs()->TabIndex() == PageCount() - 1; }

void TBaseFormContainer::SetDialogPosition(TTamberlyDialogPosition position, int dx, int dy) {
  int left = Left(), top = Top();
  ApplyDialogPosition(position, dx, dy, Width(), Height(), vcl::Screen->Width(), vcl::Screen->Height(),
                      vcl::CaptionHeight(), false, left, top);
  SetBounds(left, top, Width(), Height());
}

void TBaseFormContainer::FormClose(vcl::TObject*, vcl::TCloseAction& action) {
  // caNone keeps the frame open, so the window's close button does nothing until a page finishes
  // or cancels.
  if (!Finished && ModalResult != vcl::mrAbort) action = vcl::caNone;
}

void TBaseFormContainer::FormResize(vcl::TObject*) {
  if (Sizing) return;
  for (int i = 0; i < PageCount(); ++i) {
    FitToDisplay(Pages(i));
    Pages(i)->Invalidate();
  }
}

void TBaseFormContainer::FormDestroy(vcl::TObject*) {
  pages_.clear();
}

void TBaseFormContainer::TabsChanging(vcl::TObject*, bool&) {
  int index = Tabs()->TabIndex();
  // The page being left is told before the index changes.
  if (index >= 0 && index < PageCount() && Pages(index)) Pages(index)->LeavingPage();
}

void TBaseFormContainer::TabsChange(vcl::TObject*) {
  int index = Tabs()->TabIndex();
  if (!ShowPage(index, true)) ShowPage(index, false);
}

}  // namespace wizard
