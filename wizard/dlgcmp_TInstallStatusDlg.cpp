/*
 * Keeps a stack of status texts and shows the top one in a status form made on first use and owned
 * by Application. HandleEvent pushes on evStatusPush and pops on evStatusPop, but only while the
 * component has no dialog manager. ShowStatus lays out the label and form around the text and
 * pumps messages so the form paints at once. HideStatus hides the form once the stack is empty.
 */
#include "wizard/dlgcmp_TInstallStatusDlg.h"

#include <cmath>

#include "vcl/application.h"
#include "vcl/ext_ctrls.h"
#include "wizard/ordlg_InstallStatus.h"

namespace wizard {

VCL_CLASS_IMPLEMENT(
    TInstallStatusDlg, vcl::Property<&TCustomBaseInstallDlg::AutoSetFont>("AutoSetFont").Default(true),
    vcl::Property<&TCustomBaseInstallDlg::AutoTranslate>("AutoTranslate").Default(true),
    vcl::Property<&engine::TInstallObject::Container, &engine::TInstallObject::SetContainer>("Container"),
    vcl::Property<&TCustomBaseInstallDlg::OverrideMainTranslator>("OverrideMainTranslator"),
    vcl::Property<&TCustomBaseInstallDlg::ThemeBitmap, &TCustomBaseInstallDlg::SetThemeBitmap>("ThemeBitmap"),
    vcl::Property<&TCustomBaseInstallDlg::TranslateIntoLanguage>("TranslateIntoLanguage").Default(translator::vlUser));

void TInstallStatusDlg::Construct(vcl::TComponent* owner) {
  TCustomBaseInstallDlg::Construct(owner);
  messageStack_ = vcl::TStringList::Create();
}

void TInstallStatusDlg::Destroy() {
  vcl::FreeAndNil(messageStack_);
  TCustomBaseInstallDlg::Destroy();
}

vcl::TClass TInstallStatusDlg::FormClass() { return TInstallStatusForm::StaticClass(); }

void TInstallStatusDlg::Translate() {
  TCustomBaseInstallDlg::Translate();
  // Resets the language to English after each translation, which matches the English caption that
  // ShowStatus writes before it calls Translate.
  CurrentLanguage = translator::vlEnglish;
}

void TInstallStatusDlg::HandleEvent(engine::TInstallContainer* sender, int code, vcl::TObject* po) {
  TCustomBaseInstallDlg::HandleEvent(sender, code, po);
  // A component with a manager ignores both status events.
  if (DialogManager()) return;
  if (code == engine::evStatusPush) {
    // A missing or wrongly typed parameter raises instead of pushing a text.
    if (!po) throw translator::IException::CreateFmt("%s got a nil PO parameter", {Name()});
    if (!po->Is<engine::TMessageParameter>())
      throw translator::IException::CreateFmt("The PO object passed to %s is not a TMessageParameter object",
                                              {Name()});
    CurrentMessage = static_cast<engine::TMessageParameter*>(po)->Text;
    messageStack_->Add(CurrentMessage);
    ShowStatus();
  } else if (code == engine::evStatusPop) {
    // A pop on an empty stack is ignored. For example, push A, push B, pop shows A, pop hides the
    // form, and a further pop only hides it again.
    if (messageStack_->Count() > 0) messageStack_->Delete(messageStack_->Count() - 1);
    if (messageStack_->Count() > 0) {
      CurrentMessage = messageStack_->Get(messageStack_->Count() - 1);
      ShowStatus();
    } else {
      HideStatus();
    }
  }
}

void TInstallStatusDlg::ShowStatus() {
  if (!Form()) {
    // The form is made once and kept; AssignDialogProperties runs only here.
    SetForm(TInstallStatusForm::Create(static_cast<vcl::TComponent*>(vcl::Application)));
    AssignDialogProperties();
  }
  vcl::TForm* form = Form();
  auto* label = form->FindComponent("lblMessage")->As<vcl::TLabel>();
  label->SetAlign(vcl::alNone);
  label->SetWordWrap(false);
  label->SetCaption(CurrentMessage);
  Translate();
  // Switching AutoSize off and on makes the label size itself again for the new caption.
  label->SetAutoSize(false);
  label->SetAutoSize(true);
  // Centres the label vertically. For a client height of 146 and a label height of 16, top is 73 -
  // 8 = 65.
  label->SetTop(static_cast<int>(std::nearbyint(form->ClientHeight() / 2.0 - label->Height() / 2.0)));
  auto* back = form->FindComponent("pnlBack")->As<vcl::TControl>();
  auto* message = form->FindComponent("pnlMessage")->As<vcl::TControl>();
  // The width is the text's pixel width plus the label's and both panels' left offsets and a
  // 25-pixel margin, so the form widens with the message.
  form->SetWidth(vcl::TextExtentOf(*form->Font(), label->Caption()).cx + back->Left() + message->Left() +
                 label->Left() + 25);
  // Centres horizontally. On a 1024-wide screen a 300-wide form gets left 512 - 150 = 362.
  form->SetLeft(static_cast<int>(std::nearbyint(vcl::Screen->Width() / 2.0 - form->Width() / 2.0)));
  form->Show();
  form->Repaint();
  // Pumps pending messages so the form paints while the install keeps running without a modal
  // loop.
  if (vcl::Application) vcl::Application->ProcessMessages();
}

void TInstallStatusDlg::HideStatus() {
  if (!Form()) return;
  Form()->Hide();
  if (vcl::Application) vcl::Application->ProcessMessages();
}

}  // namespace wizard
