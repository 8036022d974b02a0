/*
 * Registers the copy progress form's dialog component and gives it its size and screen placement.
 * Construct assigns the same values that the streamed properties list as defaults, then joins the
 * progress registration and the during-copy manager.
 */
#include "wizard/dlgcmp_TCopyFile.h"

#include "wizard/ordlg_CopyFile.h"

namespace wizard {

// Position's default tdpBottomCenter is value 4 of the grid: 4 modulo 3 = 1 is the centre column,
// 4 divided by 3 = 1 the bottom row.
VCL_CLASS_IMPLEMENT(
    TCopyFileDlg, vcl::Property<&TCustomBaseInstallDlg::AutoSetFont>("AutoSetFont").Default(true),
    vcl::Property<&TCustomBaseInstallDlg::AutoTranslate>("AutoTranslate").Default(true),
    vcl::Property<&engine::TInstallObject::Container, &engine::TInstallObject::SetContainer>("Container"),
    vcl::Property<&TCustomBaseInstallDlg::DialogManager, &TCustomBaseInstallDlg::SetDialogManager>("DialogManager"),
    vcl::Property<&TCustomBaseInstallDlg::Height>("Height").Default(146),
    vcl::Property<&TCustomBaseInstallDlg::OverrideMainTranslator>("OverrideMainTranslator"),
    vcl::Property<&TCustomBaseInstallDlg::Position>("Position").Default(tdpBottomCenter),
    vcl::Property<&TCustomBaseInstallDlg::RelativeLeftOffset>("RelativeLeftOffset"),
    vcl::Property<&TCustomBaseInstallDlg::RelativeTopOffset>("RelativeTopOffset").Default(30),
    vcl::Property<&TCustomBaseInstallDlg::ThemeBitmap, &TCustomBaseInstallDlg::SetThemeBitmap>("ThemeBitmap"),
    vcl::Property<&TCustomBaseInstallDlg::TranslateIntoLanguage>("TranslateIntoLanguage").Default(translator::vlUser),
    vcl::Property<&TCustomBaseInstallDlg::Width>("Width").Default(474));

void TCopyFileDlg::Construct(vcl::TComponent* owner) {
  TCustomBaseInstallDlg::Construct(owner);
  Height = 146;
  Width = 474;
  Position = tdpBottomCenter;
  RelativeTopOffset = 30;
  // True puts the form class into DCFList rather than BIFList, and the component takes the first
  // dmDuringCopyFiles manager without AddDialog.
  JoinRegistration(true, dmDuringCopyFiles);
}

vcl::TClass TCopyFileDlg::FormClass() { return TCopyFileForm::StaticClass(); }

}  // namespace wizard
