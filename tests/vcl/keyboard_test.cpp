// What the keyboard reaches on a form: Tab's stops in tab order on the page in
// front only, Enter's and Escape's buttons, Alt+letter's control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/forms.h"
#include "vcl/keyboard.h"

namespace vcl {
namespace {

// A frame with two embedded pages stacked on it, as the wizard shows them, each
// with an edit and Back/Next/Cancel buttons.
class Keyboard : public ::testing::Test {
protected:
  void SetUp() override {
    frame = TCustomForm::CreateNew<TForm>(nullptr);
    frame->Show();
    for (TForm*& page : pages) {
      page = TCustomForm::CreateNew<TForm>(frame);
      page->SetBorderStyle(bsNone);
      page->SetParent(frame);
      page->Show();
    }
  }
  void TearDown() override { frame->Free(); }
  template <class T> T* Add(TForm* page, const char* name, int tabOrder, const char* caption = "") {
    T* control = T::Create(frame);
    control->SetName(AnsiString(name) + std::to_string(page == pages[1]));
    control->SetParent(page);
    control->SetCaption(caption);
    if constexpr (std::is_base_of_v<TWinControl, T>) control->SetTabOrder(tabOrder);
    return control;
  }
  std::vector<AnsiString> Stops() {
    std::vector<AnsiString> names;
    for (TWinControl* c : TabStops(frame)) names.push_back(c->Name());
    return names;
  }

  TForm* frame = nullptr;
  TForm* pages[2] = {};
};

TEST_F(Keyboard, TabWalksTheVisibleEnabledControlsOfTheFrontPageInTabOrder) {
  for (TForm* page : pages) {
    Add<TButton>(page, "Next", 1, "&Next");
    Add<TButton>(page, "Back", 0, "&Back");
    Add<TButton>(page, "Cancel", 1, "Cancel");  // after Next: made later, same order
    Add<TEdit>(page, "Folder", -1);
  }
  // The page made last is in front; bringing the first forward puts it there.
  EXPECT_EQ(Stops(), (std::vector<AnsiString>{"Folder1", "Back1", "Next1", "Cancel1"}));
  pages[0]->BringToFront();
  EXPECT_EQ(Stops(), (std::vector<AnsiString>{"Folder0", "Back0", "Next0", "Cancel0"}));
  frame->FindComponent("Back0")->As<TButton>()->SetEnabled(false);
  frame->FindComponent("Folder0")->As<TEdit>()->Hide();
  EXPECT_EQ(Stops(), (std::vector<AnsiString>{"Next0", "Cancel0"}));

  auto* next = frame->FindComponent("Next0")->As<TButton>();
  auto* cancel = frame->FindComponent("Cancel0")->As<TButton>();
  EXPECT_EQ(NextTabStop(frame, next, true), cancel);
  EXPECT_EQ(NextTabStop(frame, cancel, true), next) << "round the end";
  EXPECT_EQ(NextTabStop(frame, next, false), cancel);
  EXPECT_EQ(NextTabStop(frame, frame->FindComponent("Next1")->As<TButton>(), true), next)
      << "from a control behind: the first stop";
  // The focus the frame sets, unless it lies on a page behind.
  frame->SetActiveControl(cancel);
  EXPECT_EQ(FocusedControl(frame), cancel);
  frame->SetActiveControl(frame->FindComponent("Cancel1")->As<TButton>());
  EXPECT_EQ(FocusedControl(frame), next);
}

TEST_F(Keyboard, EnterEscapeAndAltLetterReachOnlyTheFrontPage) {
  TEdit* folder[2];
  TButton* next[2];
  TButton* cancel[2];
  TButton* browse[2];
  for (int i = 0; i < 2; ++i) {
    folder[i] = Add<TEdit>(pages[i], "Folder", 0);
    next[i] = Add<TButton>(pages[i], "Next", 1, "&Next");
    cancel[i] = Add<TButton>(pages[i], "Cancel", 2, "Cancel");
    cancel[i]->Cancel = true;
    auto* label = Add<TLabel>(pages[i], "FolderLabel", 0, "&Folder");
    label->SetFocusControl(folder[i]);
  }
  next[0]->Default = true;
  browse[0] = Add<TButton>(pages[0], "Browse", 3, "B&rowse && more");
  browse[1] = nullptr;

  // Page 1 is in front: it has no Default button; Enter presses the focused one.
  EXPECT_EQ(EnterButton(frame), nullptr) << "the edit has the focus";
  frame->SetActiveControl(cancel[1]);
  EXPECT_EQ(EnterButton(frame), cancel[1]);
  EXPECT_EQ(EscapeButton(frame), cancel[1]);
  EXPECT_EQ(AcceleratorTarget(frame, 'r'), nullptr) << "page 0's Browse lies behind";
  EXPECT_EQ(AcceleratorTarget(frame, 'N'), next[1]);

  pages[0]->BringToFront();
  EXPECT_EQ(EnterButton(frame), next[0]) << "the Default button, the focus lying behind";
  EXPECT_EQ(EscapeButton(frame), cancel[0]);
  EXPECT_EQ(AcceleratorTarget(frame, 'r'), browse[0]);
  EXPECT_EQ(AcceleratorTarget(frame, 'f'), frame->FindComponent("FolderLabel0"));
  EXPECT_EQ(AcceleratorTarget(frame, 'm'), nullptr) << "\"&&\" marks no letter";
  next[0]->SetEnabled(false);
  EXPECT_EQ(EnterButton(frame), nullptr);
  EXPECT_EQ(AcceleratorTarget(frame, 'n'), nullptr);
  cancel[0]->Hide();
  EXPECT_EQ(EscapeButton(frame), nullptr);
}

}  // namespace
}  // namespace vcl
