// The wizard frame: the modal window in which one dialog manager's pages are
// shown one at a time. Every page is made, translated and shown when the frame is
// built, stacked in the display area; the invisible tab strip's index is the only
// record of the current page. Next and Back pass over pages that skip; the frame
// ends when Next runs past the last page or a page cancels.
#pragma once
#include <vector>

#include "vcl/com_ctrls.h"
#include "vcl/forms.h"
#include "wizard/dlgcmp_TBaseDlg.h"

namespace wizard {

class TBaseFormContainer : public vcl::TForm {
  VCL_CLASS(TBaseFormContainer, vcl::TForm)
  VCL_PUBLISHED_METHODS(TBaseFormContainer)
public:
  // The pages of CurrentDialogManager, sorted by Order; their number.
  int BuildPages();
  // Makes the page at index current, passing over skipping pages in the
  // direction given; false when none could be.
  bool ShowPage(int index, bool backward);
  virtual void NextPage();
  virtual void PreviousPage();
  bool IsFirstPage();
  bool IsLastPage();
  // The placement rule with the frame's size, cx and cy truncated.
  virtual void SetDialogPosition(TTamberlyDialogPosition position, int dx, int dy);

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TBaseInstallForm* Pages(int index) const { return pages_.at(index); }
  vcl::TTabControl* Tabs() const;
  vcl::TPanel* DisplayPanel() const;

  void FormCreate(vcl::TObject* Sender);
  void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action);
  void FormDestroy(vcl::TObject* Sender);
  void FormResize(vcl::TObject* Sender);
  void FormShow(vcl::TObject* Sender);
  void TabsChange(vcl::TObject* Sender);
  void TabsChanging(vcl::TObject* Sender, bool& AllowChange);

  bool Sizing;    // while FormCreate sizes the frame
  bool Finished;  // Next ran past the last page

private:
  void FitToDisplay(TBaseInstallForm* page);
  std::vector<TBaseInstallForm*> pages_;  // the built pages, in page order
};

}  // namespace wizard
