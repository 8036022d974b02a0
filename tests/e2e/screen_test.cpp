// Forms on a real screen (the test program's own Xvfb): every control kind shown,
// the main window's backdrop with its rotated caption, read back from the
// screenshots the forms leave.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/local_servers.h"
#include "tests/common/temp_machine.h"
#include "vcl/application.h"
#include "vcl/buttons.h"
#include "vcl/com_ctrls.h"
#include "vcl/dialogs.h"
#include "vcl/display.h"
#include "vcl/forms.h"
#include "vcl/png_file.h"
#include "vcl/script_actions.h"
#include "win/script.h"
#include "wizard/cmp_Rotate3DLabel.h"
#include "wizard/cmp_TBackDrop.h"

namespace {

using namespace vcl;

// Holds a screenshot as rows of packed RGB, three bytes per pixel, top row first. At turns the
// bytes into a TColor with red in the low byte: bytes (0, 0, 127) give 127 << 16, the value the
// backdrop test expects at mid-height. x and y must lie inside Width and Height.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  TColor At(int x, int y) const {
    const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
    return MakeColor(p[0] | p[1] << 8 | p[2] << 16);
  }
};

// Pixels of the rectangle that are nearly black (antialiased text is mostly grey).
int DarkPixels(const Picture& picture, int left, int top, int right, int bottom) {
  // Counts pixels in the half-open rectangle [left, right) x [top, bottom). The mask 0xC0C0C0
  // keeps the top two bits of each channel, so a pixel counts only when every channel is at most
  // 0x3F; grey antialiased edges are left out.
  int dark = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) dark += (static_cast<uint32_t>(picture.At(x, y)) & 0xC0C0C0) == 0;
  return dark;
}

// Each test gets its own temporary machine, a screenshot folder named through
// TAMBERLY_SCREENSHOTS, and a borderless form, so a form's screenshot can be compared with its
// client size.
class Screen : public ::testing::Test {
protected:
  void SetUp() override {
    // Without a display nothing can be shown, so the test stops here.
    ASSERT_TRUE(display::Active());
    ::setenv("TAMBERLY_SCREENSHOTS", shots.Path().c_str(), 1);
    form = TCustomForm::CreateNew<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
  }
  // Controls made through Add have the form as owner and go with it when it is freed.
  void TearDown() override {
    form->Free();
    ::unsetenv("TAMBERLY_SCREENSHOTS");
  }
  // The owner is always the form, while the parent may be a container such as the group box; the
  // bounds are then taken inside that parent, as with Icons at (10, 20) inside Options.
  template <class T> T* Add(TWinControl* parent, const char* name, int left, int top, int width, int height) {
    T* control = T::Create(form);
    control->SetName(name);
    control->SetBounds(left, top, width, height);
    control->SetParent(parent);
    return control;
  }
  // Reads NAME.png from the screenshot folder; when it cannot be read the failure is recorded and
  // the picture stays empty.
  Picture Shot(const std::string& name) {
    Picture picture;
    EXPECT_TRUE(ReadPng(shots.Path() + "/" + name + ".png", picture.Width, picture.Height, picture.Rgb)) << name;
    return picture;
  }

  tests::TempMachine machine;
  tests::TemporaryDirectory shots;
  TForm* form = nullptr;
};

TEST_F(Screen, EveryControlKindIsShownWhereItStands) {
  form->SetName("Showcase");
  form->SetBounds(30, 20, 420, 330);  // away from the corner: the window draws in its own coordinates
  Add<TLabel>(form, "Caption", 8, 8, 100, 16)->SetCaption("&Every control");
  TButton* ok = Add<TButton>(form, "OkBtn", 300, 290, 100, 30);
  ok->SetCaption("OK");
  Add<TBitBtn>(form, "HelpBtn", 190, 290, 100, 30)->SetKind(bkHelp);
  TEdit* edit = Add<TEdit>(form, "Folder", 8, 30, 200, 24);
  edit->SetText("C:\\Program Files");
  Add<TMemo>(form, "Notes", 8, 60, 200, 60)->Lines()->Add("first line");
  Add<TRichEdit>(form, "Licence", 8, 126, 200, 40)->Lines()->Add("licence");
  TListBox* list = Add<TListBox>(form, "Kinds", 216, 30, 190, 60);
  list->Items()->Add("Typical");
  list->Items()->Add("Custom");
  list->SetItemIndex(1);
  TComboBox* combo = Add<TComboBox>(form, "Group", 216, 96, 190, 24);
  combo->Items()->Add("Tamberly");
  combo->SetItemIndex(0);
  Add<TCheckBox>(form, "Readme", 216, 126, 190, 20)->SetChecked(true);
  TGroupBox* group = Add<TGroupBox>(form, "Options", 8, 172, 200, 60);
  group->SetCaption("Options");
  Add<TCheckBox>(group, "Icons", 10, 20, 150, 20)->SetCaption("Icons");
  TRadioGroup* radio = Add<TRadioGroup>(form, "Mode", 216, 150, 190, 70);
  radio->Items()->Add("Install");
  radio->Items()->Add("Remove");
  radio->SetItemIndex(0);
  Add<TPanel>(form, "Status", 8, 238, 200, 40)->SetCaption("Ready");
  Add<TBevel>(form, "Line", 8, 284, 170, 2);
  Add<TImage>(form, "Logo", 216, 226, 40, 40);
  TProgressBar* progress = Add<TProgressBar>(form, "Progress", 260, 230, 146, 20);
  progress->SetPosition(50);
  Add<TListView>(form, "Files", 260, 254, 146, 30)->Columns()->Add()->Caption = "Name";

  form->Show();
  // The screenshot is named after the form.
  Picture shown = Shot("Showcase");
  ASSERT_EQ(shown.Width, form->ClientWidth());
  ASSERT_EQ(shown.Height, form->ClientHeight());
  // The form's face around the controls, the button's face inside it, the edit's
  // white field, the progress bar's filled half and its empty half.
  EXPECT_EQ(shown.At(415, 5), ColorToRGB(clBtnFace));
  EXPECT_EQ(shown.At(306, 293), ColorToRGB(clBtnFace));
  EXPECT_EQ(shown.At(204, 42), clWhite);
  EXPECT_NE(shown.At(265, 240), shown.At(400, 240));
  // The panel's raised edge: light above, shadow below.
  EXPECT_EQ(shown.At(20, 238), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(shown.At(20, 277), ColorToRGB(clBtnShadow));
  // The button's caption is drawn in its middle; a later screenshot shows the
  // state of then.
  EXPECT_GT(DarkPixels(shown, 330, 295, 370, 315), 5);
  ok->SetCaption("");
  SaveScreenshot(form, "later");
  // The rectangle 330..370 x 295..315 lies around the middle of the OK button, which spans
  // 300..400 x 290..320.
  EXPECT_EQ(DarkPixels(Shot("later"), 330, 295, 370, 315), 0);
}

// The backdrop runs from blue in the top row to black in the bottom row, and a yellow caption is
// turned by 90 degrees inside a 100 x 200 label.
TEST_F(Screen, TheBackdropShowsItsGradientAndTheRotatedCaption) {
  form->SetName("MainForm");
  form->SetBounds(0, 0, 300, 256);
  auto* backdrop = wizard::TBackdrop::Create(form);
  backdrop->SetParent(form);
  backdrop->SetBevelOuter(bvNone);
  backdrop->SetStartColor(clBlue);
  backdrop->SetEndColor(clBlack);
  auto* label = wizard::TRotate3DLabel::Create(form);
  label->SetBounds(100, 28, 100, 200);
  label->SetParent(backdrop);
  label->SetCaption("Kelbonar");
  label->SetAlignment(taCenter);
  label->Font()->SetHeight(-24);
  label->Font()->SetColor(clYellow);
  label->LabelStyle()->SetAStyle3D(wizard::A3dNormal);
  label->LabelStyle()->SetAngle(90);

  form->Show();
  Picture shown = Shot("MainForm");
  ASSERT_EQ(shown.Height, 256);
  for (int x : {0, 50, 299}) {
    EXPECT_EQ(shown.At(x, 0), clBlue) << x;
    EXPECT_EQ(shown.At(x, 255), clBlack) << x;
  }
  // Row 128 of 256 is about halfway down the gradient, so blue has fallen to about half of 255,
  // that is 127, and red and green stay zero.
  EXPECT_EQ(shown.At(10, 128), MakeColor(127 << 16));
  // The caption reads upward through the label's centre: its yellow pixels stand
  // in a column much taller than wide around (150, 128).
  int left = shown.Width, right = -1, top = shown.Height, bottom = -1;
  // Finds the bounding box of the yellow pixels: red and green above 0xC0 and blue below 0x60. No
  // gradient pixel passes, because its red and green are zero.
  for (int y = 0; y < shown.Height; ++y)
    for (int x = 0; x < shown.Width; ++x) {
      TColor c = shown.At(x, y);
      uint32_t rgb = static_cast<uint32_t>(c);
      if ((rgb & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xC0 && ((rgb >> 16) & 0xFF) < 0x60) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  ASSERT_GE(right, 0) << "no caption pixels";
  // Only text drawn upright would make the box more than three times as tall as it is wide.
  EXPECT_GT(bottom - top, 3 * (right - left));
  // The label's centre is (100 + 100 / 2, 28 + 200 / 2) = (150, 128), and a tolerance of 6 pixels
  // is allowed.
  EXPECT_NEAR((left + right) / 2, 150, 6);
  EXPECT_NEAR((top + bottom) / 2, 128, 6);
  // The caption stays within the label's columns 100 to 200.
  EXPECT_GT(left, 100);
  EXPECT_LT(right, 200);
}

// A second showing saves under the name with "-2", so the first picture keeps the red of its own
// showing.
TEST_F(Screen, EveryShowingOfAFormLeavesAPictureOfItsOwn) {
  form->SetName("Page");
  form->SetBounds(0, 0, 100, 60);
  form->SetColor(clRed);
  form->Show();
  form->Hide();
  form->SetColor(clBlue);
  form->Show();
  EXPECT_EQ(Shot("Page").At(50, 30), clRed);
  EXPECT_EQ(Shot("Page-2").At(50, 30), clBlue);
}

// The script's lines are used in order: No answers the first dialog, C:\Data fills the input box,
// and Maybe matches no button of the last Yes/No dialog, so that call throws.
TEST_F(Screen, PromptsAreRealDialogsClosedByTheScript) {
  std::string script = shots.Write("script.txt", "answer No\ninput C:\\Data\nanswer Maybe\n");
  ::setenv("TAMBERLY_SCRIPT", script.c_str(), 1);
  // Resets the script's answers so that the reading starts with this script.
  win::ResetScriptAnswers();
  EXPECT_EQ(MessageDlg("Replace the file?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  Picture box = Shot("MessageBox");
  EXPECT_GT(box.Width, 2 * 75);
  EXPECT_EQ(box.At(2, 2), ColorToRGB(clBtnFace));
  EXPECT_GT(DarkPixels(box, 0, 0, box.Width, box.Height / 2), 20);  // the message
  AnsiString folder = "C:\\Old";
  EXPECT_TRUE(InputQuery("New folder", "Name", folder));
  EXPECT_EQ(folder, "C:\\Data");
  EXPECT_TRUE(std::filesystem::exists(shots.Path() + "/InputQuery.png"));
  EXPECT_THROW(MessageDlg("Replace?", mtConfirmation, {mbYes, mbNo}, 0), win::EScriptError);
  ::unsetenv("TAMBERLY_SCRIPT");
  // Reset again so that a later test does not pick up this script's state.
  win::ResetScriptAnswers();
}

}  // namespace
