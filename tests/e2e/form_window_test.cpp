// Forms of this program on the test's X server, seen and worked from another client
// as a window manager and a person would: a moved window stays where it was put,
// the frame's buttons follow BorderStyle and BorderIcons, the close box closes the
// form, a maximized form fills the screen, memos wrap and edits show their start, a
// long licence pages by the page, a group box shows its caption once, an input
// prompt is typed into at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/temp_machine.h"
#include "tests/common/wait_for.h"
#include "tests/e2e/x_person.h"
#include "vcl/application.h"
#include "vcl/canvas.h"
#include "vcl/com_ctrls.h"
#include "vcl/dialogs.h"
#include "vcl/display.h"
#include "vcl/forms.h"

namespace {

using namespace vcl;

// Only forms made through Form are kept in forms and freed in TearDown, so an ASSERT that ends a
// test early still frees them; person is a second client of the same X server, looking at and
// working the windows this thread's forms make.
class FormWindow : public ::testing::Test {
protected:
  void TearDown() override {
    for (TForm* form : forms) form->Free();
  }
  // A form with caption, style and icons at (30, 20) sized 300 x 200, not yet shown, so a test can
  // set more properties before Shown maps it; with no icons given it keeps only the system menu.
  TForm* Form(const char* caption, TFormBorderStyle style, TBorderIcons icons = {biSystemMenu}) {
    TForm* form = TCustomForm::CreateNew<TForm>(nullptr);
    form->SetCaption(caption);
    form->SetBorderStyle(style);
    form->BorderIcons = icons;
    form->SetBounds(30, 20, 300, 200);
    forms.push_back(form);
    return form;
  }
  // The form's window once the X server shows it painted.
  Window Shown(TForm* form) {
    form->Show();
    Window window = 0;
    // The window is looked up by caption, so each test gives its shown forms distinct captions; on
    // timeout the EXPECT fails and 0 comes back for the test's ASSERT_TRUE(window).
    EXPECT_TRUE(Until([&] { return (window = person.Find(form->Caption())) != 0 && person.Painted(window); }))
        << form->Caption();
    return window;
  }
  // Runs the loop until condition holds.
  bool Until(const std::function<bool()>& condition) {
    // ProcessMessages runs before each check because the forms live in this thread: without it
    // nothing would be mapped or painted while the test waits, and the wait would time out.
    return tests::WaitFor([&] {
      Application->ProcessMessages();
      return condition();
    });
  }
  // _MOTIF_WM_HINTS: functions and decorations.
  std::pair<long, long> FrameHints(Window window) {
    // The Motif hints property holds five 32-bit items (flags, functions, decorations, input mode,
    // status); Xlib hands format-32 data back as longs, hence the cast; {-1, -1} is returned when
    // the property is missing, of another type or not five items long.
    Atom atom = XInternAtom(person.Display(), "_MOTIF_WM_HINTS", False), type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::pair<long, long> hints{-1, -1};
    if (XGetWindowProperty(person.Display(), window, atom, 0, 5, False, atom, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 5) {
      auto* values = reinterpret_cast<long*>(data);
      hints = {values[1], values[2]};
    }
    // Freed whether or not the count check passed, since Xlib may return data even when the
    // property is not the one wanted.
    if (data) XFree(data);
    return hints;
  }

  tests::TempMachine machine;  // message boxes are logged there
  tests::XPerson person;
  std::vector<TForm*> forms;
};

TEST_F(FormWindow, AMovedWindowStaysWhereItWasPut) {
  TForm* form = Form("Moved", bsSingle);
  Window window = Shown(form);
  ASSERT_TRUE(window);
  // The frame's width on each side, taking left and right borders as equal; frameY is the title
  // bar with the top border, taking the bottom border as wide as a side. E.g. Width 308,
  // ClientWidth 300, Height 230, ClientHeight 200 give frameX 4 and frameY 26, so moving the
  // client window to (200, 150) must make Left 196 and Top 124.
  const int frameX = (form->Width() - form->ClientWidth()) / 2;
  const int frameY = form->Height() - form->ClientHeight() - frameX;
  XMoveWindow(person.Display(), window, 200, 150);
  XSync(person.Display(), False);
  ASSERT_TRUE(Until([&] { return form->Left() == 200 - frameX; })) << form->Left();
  EXPECT_EQ(form->Top(), 150 - frameY);
  // The form goes on changing; its window stays put.
  form->SetCaption("Moved still");
  ASSERT_TRUE(Until([&] { return person.Find("Moved still") != 0; }));
  int x = 0, y = 0;
  person.Origin(window, x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 150);
}

TEST_F(FormWindow, TheFrameOffersTheButtonsOfItsBorderStyleAndIcons) {
  // Motif function bits (move 4, resize 2, minimize 8, maximize 16, close 32) and decoration bits
  // (border 2, title 8), compared with what each case's style and icons are to allow.
  constexpr long kMove = 4, kResize = 2, kMinimize = 8, kMaximize = 16, kClose = 32;
  constexpr long kBorder = 2, kTitle = 8;
  struct Case {
    const char* caption;
    TFormBorderStyle style;
    TBorderIcons icons;
    long functions;
  } cases[] = {
      {"Wizard", bsDialog, {}, kMove},
      {"Dialog", bsDialog, {biSystemMenu, biMinimize, biMaximize}, kMove | kClose},
      {"Main", bsSizeable, {biSystemMenu, biMinimize, biMaximize}, kMove | kResize | kMinimize | kMaximize | kClose},
      {"Tool", bsSingle, {biSystemMenu, biMinimize}, kMove | kMinimize | kClose},
      // A form that cannot be resized is not maximised either.
      {"Fixed", bsSingle, {biSystemMenu, biMinimize, biMaximize}, kMove | kMinimize | kClose},
  };
  for (const Case& c : cases) {
    Window window = Shown(Form(c.caption, c.style, c.icons));
    ASSERT_TRUE(window) << c.caption;
    auto [functions, decorations] = FrameHints(window);
    EXPECT_EQ(functions, c.functions) << c.caption;
    // Only border and title are required of the decorations; the other decoration bits may be
    // anything.
    EXPECT_EQ(decorations & (kBorder | kTitle), kBorder | kTitle) << c.caption;
  }
}

TEST_F(FormWindow, TheCloseBoxAsksTheFormAndClosesIt) {
  TForm* form = Form("Closing", bsSingle);
  // The first close-box click is refused through canClose, the second allowed; asked is awaited
  // first so the refusal has been handled before closed and Visible are checked.
  bool allow = false;
  int asked = 0, closed = 0;
  form->OnCloseQuery = [&](TObject*, bool& canClose) {
    ++asked;
    canClose = allow;
  };
  form->OnClose = [&](TObject*, TCloseAction&) { ++closed; };
  Window window = Shown(form);
  ASSERT_TRUE(window);
  person.CloseBox(window);
  ASSERT_TRUE(Until([&] { return asked == 1; }));
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(form->Visible());
  allow = true;
  person.CloseBox(window);
  ASSERT_TRUE(Until([&] { return closed == 1; }));
  EXPECT_FALSE(form->Visible());
  // Hiding the form must also remove its window from the X server, not only clear Visible.
  EXPECT_TRUE(Until([&] { return person.Find("Closing") == 0; }));
}

TEST_F(FormWindow, AMaximizedFormFillsTheScreen) {
  TForm* form = Form("Backdrop", bsSizeable);
  form->WindowState = wsMaximized;
  Window window = Shown(form);
  ASSERT_TRUE(window);
  XWindowAttributes attributes;
  XGetWindowAttributes(person.Display(), window, &attributes);
  int x = 0, y = 0;
  person.Origin(window, x, y);
  // For a maximized form x is the left frame width, counted once more for the right side; the
  // height adds the title bar (y), the client window and a bottom border equal to a side border.
  // E.g. on a 1024-wide screen with a 4-pixel frame the client window must be 1016 wide.
  EXPECT_EQ(x + attributes.width + x, WidthOfScreen(DefaultScreenOfDisplay(person.Display())));
  EXPECT_EQ(y + attributes.height + (form->Width() - form->ClientWidth()) / 2,
            HeightOfScreen(DefaultScreenOfDisplay(person.Display())));
}

// Memo 0 wraps and memo 1 does not, both without scroll bars; edit 0 holds a short path and edit 1
// one far longer than its 120 pixels.
TEST_F(FormWindow, AMemoWrapsAsAskedAndAnEditShowsTheStartOfItsText) {
  TForm* form = Form("Texts", bsNone);
  const AnsiString line = "The licence text runs on much further than one line of this memo can hold.";
  TMemo* memos[2];
  for (int i = 0; i < 2; ++i) {
    memos[i] = TMemo::Create(form);
    memos[i]->SetBounds(10 + 140 * i, 10, 130, 80);
    memos[i]->SetParent(form);
    memos[i]->WordWrap = i == 0;
    memos[i]->ScrollBars = ssNone;
    memos[i]->Lines()->Add(line);
  }
  TEdit* edits[2];
  for (int i = 0; i < 2; ++i) {
    edits[i] = TEdit::Create(form);
    edits[i]->SetBounds(10, 100 + 30 * i, 120, 22);
    edits[i]->SetParent(form);
  }
  edits[0]->SetText("C:\\Program Files");
  edits[1]->SetText("C:\\Program Files\\Kelbonar 2000 Demo\\and further");
  Window window = Shown(form);
  ASSERT_TRUE(window);
  tests::XPicture shown;
  ASSERT_TRUE(Until([&] {
    shown = person.Grab(window);
    // Waits until the first memo line has ink and edit 1 shows text near its right end, so both
    // edits are painted before they are compared.
    return shown.Dark(14, 14, 136, 28) > 20 && shown.Dark(104, 134, 126, 148) > 0;
  }));
  EXPECT_GT(shown.Dark(14, 30, 136, 44), 20) << "the wrapped memo's second line";
  // The same band under the unwrapped memo must stay blank: its one line runs past the right edge
  // instead of continuing below.
  EXPECT_EQ(shown.Dark(154, 30, 276, 44), 0) << "the unwrapped memo has one line";
  // The left 48 columns of the two edits are equal only if the long text is shown from its start,
  // not scrolled to its end.
  EXPECT_EQ(shown.Part(12, 102, 60, 120), shown.Part(12, 132, 60, 150)) << "both edits begin with C:\\Program";
}

// A licence of many paragraphs whose lines all differ: words of varied lengths.
std::vector<AnsiString> LongLicence() {
  // A fixed seed gives the same text on every run; next takes the upper bits of the 32-bit state
  // modulo range, unsigned wrap-around being defined. Each of the 55 paragraphs starts with its
  // number and a dot, then has 20 to 59 words of 1 to 8 letters a to z.
  std::vector<AnsiString> paragraphs;
  uint32_t seed = 7;
  auto next = [&](uint32_t range) { return (seed = seed * 1103515245 + 12345) / 65536 % range; };
  for (int p = 0; p < 55; ++p) {
    AnsiString paragraph = std::to_string(p + 1) + ".";
    for (uint32_t w = 0, words = 20 + next(40); w < words; ++w) {
      paragraph += ' ';
      for (uint32_t c = 0, letters = 1 + next(8); c < letters; ++c) paragraph += static_cast<char>('a' + next(26));
    }
    paragraphs.push_back(paragraph);
  }
  paragraphs.push_back("End of the licence.");
  return paragraphs;
}

// The vertical scroll in rows that turns before into after (each the same part of a
// memo, sharing half a line of text or more): -1 when none does.
int ScrolledRows(const tests::XPicture& before, const tests::XPicture& after, int lineHeight) {
  // Tries each shift from one row upward: before with its top rows cut must equal after with as
  // many bottom rows cut, and must hold some ink so two blank parts cannot match. The loop stops
  // where less than half a line would overlap, e.g. height 194 and line height 14 allow shifts up
  // to 187; the smallest match is returned.
  for (int rows = 1; rows <= before.height - lineHeight / 2; ++rows) {
    const tests::XPicture shared = before.Part(0, rows, before.width, before.height);
    if (shared.Dark(0, 0, shared.width, shared.height) > 0 &&
        shared == after.Part(0, 0, after.width, after.height - rows))
      return rows;
  }
  return -1;
}

TEST_F(FormWindow, ALongLicenceWrapsOnceAtItsWidthAndPagesByThePage) {
  TForm* form = Form("Licence", bsNone);
  form->SetBounds(30, 20, 700, 260);
  // Memo 1 shows the last line alone, in the same font, as the picture that line must have when
  // Ctrl+End brings it into memo 0's view.
  TMemo* memos[2];  // the licence, and its last line alone
  for (int i = 0; i < 2; ++i) {
    memos[i] = TMemo::Create(form);
    memos[i]->SetBounds(10 + 340 * i, 10, 316, 200);
    memos[i]->Font()->SetName("Arial");
    memos[i]->Font()->SetHeight(-11);
    memos[i]->ReadOnly = true;
    memos[i]->ScrollBars = ssVertical;
    memos[i]->SetParent(form);
  }
  for (const AnsiString& paragraph : LongLicence()) memos[0]->Lines()->Add(paragraph);
  memos[1]->Lines()->Add("End of the licence.");
  form->SetActiveControl(memos[0]);
  Window window = Shown(form);
  ASSERT_TRUE(window);
  // Activating the form and waiting for the X input focus on its window makes the keys the person
  // sends reach memo 0, the active control.
  form->Activate();
  ASSERT_TRUE(Until([&] {
    Window focus;
    int revert;
    XGetInputFocus(person.Display(), &focus, &revert);
    return focus == window;
  }));
  // The text inside each memo: its left edge, where the caret stands in column 0, and
  // the scroll bar are left out.
  const int lineHeight = TextExtentOf(*memos[0]->Font(), "").cy;
  auto text = [&](const tests::XPicture& shown, TMemo* memo) {
    return shown.Part(memo->Left() + 8, memo->Top() + 3, memo->Left() + memo->Width() - 20,
                      memo->Top() + memo->Height() - 3);
  };
  tests::XPicture first;
  ASSERT_TRUE(Until([&] {
    tests::XPicture shown = person.Grab(window);
    first = text(shown, memos[0]);
    return first.Dark(0, 0, first.width, first.height) > 200 && text(shown, memos[1]).Dark(0, 0, 100, 20) > 20;
  }));
  // Wrapped at the memo's edge: some line ends within a short word of it.
  EXPECT_GT(first.Dark(first.width - 20, 0, first.width, first.height), 0) << "the first view wraps narrower";

  // Each key, and the picture of the licence once the view has changed.
  auto press = [&](std::initializer_list<const char*> keys, const tests::XPicture& before) {
    person.Press(keys);
    tests::XPicture after;
    EXPECT_TRUE(Until([&] { return !((after = text(person.Grab(window), memos[0])) == before); }))
        << *keys.begin() << " changed nothing";
    return after;
  };
  // Whole lines that fit in the memo's height less 6; e.g. 200 high with 14-pixel lines gives 13,
  // so Page Down must scroll between 168 and 182 pixels.
  const int page = (memos[0]->Height() - 6) / lineHeight;
  const tests::XPicture down = press({"Page_Down"}, first);
  const int scrolled = ScrolledRows(first, down, lineHeight);
  EXPECT_GE(scrolled, (page - 1) * lineHeight) << "Page Down moves a page";
  EXPECT_LE(scrolled, page * lineHeight);
  // Page Up must return the exact first picture, which also fails if the text is wrapped anew at
  // another width after scrolling.
  EXPECT_EQ(press({"Page_Up"}, down), first) << "Page Up comes back to the first view, wrapped as it was";

  // Ctrl+End: the last line in view, nothing after it.
  const tests::XPicture end = press({"Control_L", "End"}, first);
  const tests::XPicture last = text(person.Grab(window), memos[1]);
  // The width compared is that of the line without its full stop, less 8, and only from memo 1's
  // first line band.
  const int lastWidth = TextExtentOf(*memos[0]->Font(), "End of the licence").cx - 8;
  const tests::XPicture lastLine = last.Part(0, 0, lastWidth, lineHeight);
  int at = -1;
  // Looks for that band at each height of the Ctrl+End view; below the line where it is found no
  // ink may be shown.
  for (int y = 0; at < 0 && y + lineHeight <= end.height; ++y)
    if (end.Part(0, y, lastWidth, y + lineHeight) == lastLine) at = y;
  ASSERT_GE(at, 0) << "Ctrl+End shows the last line";
  EXPECT_EQ(end.Dark(0, at + lineHeight, end.width, end.height), 0) << "and nothing after it";
  EXPECT_EQ(press({"Control_L", "Home"}, end), first) << "Ctrl+Home shows the first line";
}

TEST_F(FormWindow, ALabelUnderlinesItsAcceleratorLetter) {
  TForm* form = Form("Labels", bsNone);
  TLabel* labels[2];
  for (int i = 0; i < 2; ++i) {
    labels[i] = TLabel::Create(form);
    // Same text in both labels; only the first marks F as accelerator with an ampersand.
    labels[i]->SetBounds(10, 10 + 30 * i, 0, 0);
    labels[i]->SetParent(form);
    labels[i]->SetCaption(i == 0 ? "&Folder" : "Folder");
  }
  Window window = Shown(form);
  ASSERT_TRUE(window);
  tests::XPicture shown;
  ASSERT_TRUE(Until([&] {
    shown = person.Grab(window);
    return shown.Dark(10, 40, 60, 40 + labels[1]->Height()) > 10;
  }));
  // The same text; only the marked one has a line below its F.
  const int h = labels[0]->Height();
  // All but the bottom three rows must be equal, so the accelerator changes nothing above the
  // underline; those three rows under the first eight pixels (the F) have ink only in the marked
  // label.
  EXPECT_EQ(shown.Part(10, 10, 60, 10 + h - 3), shown.Part(10, 40, 60, 40 + h - 3));
  EXPECT_GT(shown.Dark(10, 10 + h - 3, 18, 10 + h), 0);
  EXPECT_EQ(shown.Dark(10, 40 + h - 3, 18, 40 + h), 0);
}

TEST_F(FormWindow, AWrappedLabelUnderlinesItsAcceleratorOnTheLineThatShowsIt) {
  TForm* form = Form("Wrapped", bsNone);
  TLabel* labels[2];
  for (int i = 0; i < 2; ++i) {
    labels[i] = TLabel::Create(form);
    labels[i]->SetWordWrap(true);
    // At 40 pixels wide "Press Start" breaks in two; the equal heights show both labels break
    // alike, and h is taken as half that height, one line.
    labels[i]->SetBounds(10 + 100 * i, 10, 40, 0);
    labels[i]->SetParent(form);
    labels[i]->SetCaption(i == 0 ? "Press &Start" : "Press Start");
  }
  ASSERT_EQ(labels[0]->Height(), labels[1]->Height()) << "the same lines";
  Window window = Shown(form);
  ASSERT_TRUE(window);
  const int h = labels[0]->Height() / 2;  // one line
  tests::XPicture shown;
  ASSERT_TRUE(Until([&] {
    shown = person.Grab(window);
    return shown.Dark(110, 10 + h, 150, 10 + 2 * h) > 10;
  }));
  // "Start" on the second line; only the marked one has a line below its S.
  EXPECT_EQ(shown.Part(10, 10, 50, 10 + 2 * h - 3), shown.Part(110, 10, 150, 10 + 2 * h - 3));
  // The underline must be under the S at the start of the second line, not where the ampersand
  // sits in the unwrapped text.
  EXPECT_GT(shown.Dark(10, 10 + 2 * h - 3, 18, 10 + 2 * h), 0);
  EXPECT_EQ(shown.Dark(110, 10 + 2 * h - 3, 118, 10 + 2 * h), 0);
}

TEST_F(FormWindow, AGroupBoxShowsItsCaptionOnItsFrameAndNowhereElse) {
  TForm* form = Form("Boxes", bsNone);
  TGroupBox* box = TGroupBox::Create(form);
  box->SetBounds(10, 40, 200, 60);
  box->SetParent(form);
  box->SetCaption("Destination Directory");
  Window window = Shown(form);
  ASSERT_TRUE(window);
  tests::XPicture shown;
  ASSERT_TRUE(Until([&] {
    shown = person.Grab(window);
    // The caption is drawn across the top band of the box, rows 40 to 56.
    return shown.Dark(10, 40, 210, 56) > 20;
  }));
  EXPECT_EQ(shown.Dark(0, 0, 300, 40), 0) << "nothing above the box";
}

TEST_F(FormWindow, TabWalksTheFrontPageInTabOrderAndEnterPressesTheFocusedButton) {
  TForm* form = Form("Pages", bsSingle);
  std::vector<std::string> clicked;
  auto add = [&](TWinControl* parent, const char* name, int tabOrder) {
    TButton* button = TButton::Create(form);
    button->SetName(name);
    button->SetCaption(name);
    button->SetParent(parent);
    button->SetTabOrder(tabOrder);
    button->OnClick = [&clicked, name](TObject*) { clicked.push_back(name); };
    return button;
  };
  // Two borderless page forms inside the form at the same bounds; pages[1], made and shown last,
  // is the one in front whose buttons the keys must reach.
  TForm* pages[2];
  for (TForm*& page : pages) {
    page = TCustomForm::CreateNew<TForm>(form);
    page->SetBorderStyle(bsNone);
    page->SetParent(form);
    page->SetBounds(0, 0, 280, 150);
    page->Show();
  }
  // Behind is on the page behind, Hidden is hidden and Disabled disabled, so none of them may take
  // the focus; Second is moved right so it does not lie on First.
  add(pages[0], "Behind", 0);
  add(pages[1], "Second", 1)->SetLeft(100);
  TButton* first = add(pages[1], "First", 0);
  add(pages[1], "Hidden", 0)->Hide();
  add(pages[1], "Disabled", 0)->SetEnabled(false);
  form->SetActiveControl(first);
  Window window = Shown(form);
  ASSERT_TRUE(window);
  form->Activate();  // as a program's main form is: the keys come to it
  ASSERT_TRUE(Until([&] {
    Window focus;
    int revert;
    XGetInputFocus(person.Display(), &focus, &revert);
    return focus == window;
  }));
  // Each step presses keys, then Return, and expects the focused button's click; the guard keeps a
  // stale name from an earlier step from being compared when no click came.
  auto press = [&](std::initializer_list<const char*> keys, const char* expected) {
    const size_t before = clicked.size();
    person.Press(keys);
    person.Press({"Return"});
    EXPECT_TRUE(Until([&] { return clicked.size() > before; })) << expected;
    if (clicked.size() > before) {
      EXPECT_EQ(clicked.back(), expected);
    }
  };
  // Shift alone moves nothing, so Return clicks the control the form made active; Tab then wraps
  // from Second back to First, skipping Hidden and Disabled, and Shift+Tab goes back.
  press({"Shift_L"}, "First");  // the focus the form set
  press({"Tab"}, "Second");
  press({"Tab"}, "First");
  press({"Shift_L", "Tab"}, "Second");
}

TEST_F(FormWindow, TheButtonEnterPressesHasTheHeavyFrameWhereverTheFocusIsAndAnEmptyListShowsItsFocus) {
  TForm* form = Form("Focus", bsSingle);
  TEdit* edit = TEdit::Create(form);
  edit->SetBounds(10, 10, 100, 22);
  edit->SetParent(form);
  TListBox* list = TListBox::Create(form);
  list->SetBounds(10, 40, 100, 60);
  list->SetParent(form);
  TButton* buttons[2];
  for (int i = 0; i < 2; ++i) {
    buttons[i] = TButton::Create(form);
    buttons[i]->SetCaption(i == 0 ? "OK" : "Other");
    buttons[i]->SetBounds(10 + 90 * i, 120, 75, 25);
    buttons[i]->SetParent(form);
  }
  buttons[0]->Default = true;
  Window window = Shown(form);
  ASSERT_TRUE(window);
  form->Activate();
  // The heavy frame: black around the raised face, whose light edge stays inside it
  // (where an unframed button has that edge at its border).
  auto heavy = [&](const tests::XPicture& shown, TButton* b) {
    TButton* other = b == buttons[0] ? buttons[1] : buttons[0];
    const int y = b->Top() + 12;
    return shown.At(b->Left(), y) == 0 && shown.At(b->Left() + 1, y) == shown.At(other->Left(), y);
  };
  // The empty list's focus rectangle, inside its frame.
  auto focusRectangle = [&](const tests::XPicture& shown) {
    return shown.Dark(list->Left() + 2, list->Top() + 2, list->Left() + list->Width() - 2,
                      list->Top() + list->Height() - 2) > 0;
  };
  struct Case {
    TWinControl* focused;
    TButton* framed;
  } cases[] = {{edit, buttons[0]}, {list, buttons[0]}, {buttons[1], buttons[1]}, {buttons[0], buttons[0]}};
  for (const Case& c : cases) {
    form->SetActiveControl(c.focused);
    tests::XPicture shown;
    EXPECT_TRUE(Until([&] {
      shown = person.Grab(window);
      // The other button must not be framed at the same time.
      return heavy(shown, c.framed) && !heavy(shown, c.framed == buttons[0] ? buttons[1] : buttons[0]) &&
             focusRectangle(shown) == (c.focused == list);
    })) << c.focused->ClassName() << " " << c.framed->Caption();
  }
}

TEST_F(FormWindow, ProgressAndFileNamesShowWhileTheProgramOnlyProcessesMessages) {
  TForm* form = Form("Copying", bsNone);
  TProgressBar* bar = TProgressBar::Create(form);
  bar->SetBounds(10, 10, 200, 20);
  bar->SetParent(form);
  TLabel* file = TLabel::Create(form);
  file->SetBounds(10, 40, 200, 16);
  file->SetParent(form);
  Window window = Shown(form);
  ASSERT_TRUE(window);
  // A long copy: no idle loop, only ProcessMessages between its blocks.
  tests::XPicture label;
  // No idle loop runs: only ProcessMessages inside the wait, as in a copy between its blocks.
  for (int position : {25, 50, 75}) {
    bar->SetPosition(position);
    file->SetCaption("C:\\Apps\\file" + std::to_string(position) + ".dat");
    // For position 50 the fill ends 100 pixels into the bar, so the pixels at x 104 and 116 must
    // differ, and 116 must match x 205 in the empty end; the label must change from the previous
    // picture, which is empty on the first round.
    const int filled = 200 * position / 100;
    const tests::XPicture before = label;
    EXPECT_TRUE(tests::WaitFor([&] {
      Application->ProcessMessages();
      tests::XPicture shown = person.Grab(window);
      label = shown.Part(10, 40, 210, 56);
      return shown.At(10 + filled - 6, 20) != shown.At(10 + filled + 6, 20) &&
             shown.At(10 + filled + 6, 20) == shown.At(205, 20) && !(label == before) && label.Dark(0, 0, 200, 16) > 20;
    })) << position;
  }
}

TEST_F(FormWindow, AMessageBoxTakesEnterForItsDefaultAndEscapeForItsCancelButton) {
  struct Case {
    TMsgDlgButtons buttons;
    const char* key;
    TModalResult result;
  } cases[] = {{{mbNo, mbOK}, "Return", mrOk}, {{mbYes, mbNo}, "Escape", mrNo}, {{mbYes, mbNo, mbCancel}, "Escape", mrCancel}};
  for (const Case& c : cases) {
    // MessageDlg blocks this thread in its modal loop, so another thread waits for the box's focus
    // and presses the key; the exception is caught so join still runs, since a joinable
    // std::thread being destroyed ends the program.
    std::thread answer([&] {
      if (person.WaitForFocus("Confirm")) person.Press({c.key});
    });
    TModalResult result = mrNone;
    try {
      result = MessageDlg("Go on?", mtConfirmation, c.buttons, 0);
    } catch (const rtl::Exception& e) {
      ADD_FAILURE() << e.Message();
    }
    answer.join();
    EXPECT_EQ(result, c.result) << c.key;
  }
}

TEST_F(FormWindow, AMessageBoxWrapsALongTextBetweenWordsAndShowsTheIconOfItsKind) {
  const AnsiString question =
      "Uninstall has determined that the file C:\\Program Files\\Common Files\\Kelbonar Shared\\KbCore.dll is no "
      "longer used by an application. Is it o.k. to delete it?";
  // Pixels are compared as 0xRRGGBB values, only pure red, yellow and blue counting.
  auto red = [](uint32_t c) { return c == 0xFF0000; };
  auto yellow = [](uint32_t c) { return c == 0xFFFF00; };
  auto blue = [](uint32_t c) { return c == 0x0000FF; };
  auto coloured = [&](uint32_t c) { return red(c) || yellow(c) || blue(c); };
  struct Case {
    TMsgDlgType type;
    AnsiString title, message;
    std::function<bool(uint32_t)> icon;  // the icon's colour; none: no icon
  } cases[] = {{mtConfirmation, "Confirm", "Delete it?", blue},
               {mtConfirmation, "Confirm", question, blue},
               {mtError, "Error", "Delete it?", red},
               {mtWarning, "Warning", "Delete it?", yellow},
               {mtInformation, "Information", "Delete it?", blue},
               {mtCustom, Application->Title(), "Delete it?", nullptr}};
  const int screenWidth = WidthOfScreen(DefaultScreenOfDisplay(person.Display()));
  std::map<std::string, tests::XPicture> icons;  // by kind and text
  // The lines of text right of the icon, above the button.
  auto lines = [](const tests::XPicture& box) {
    int count = 0;
    for (int y = 0, before = 0; y < box.height - 40; ++y) {
      const int dark = box.Dark(56, y, box.width, y + 1);
      count += dark > 0 && before == 0;
      before = dark;
    }
    return count;
  };
  for (const Case& c : cases) {
    tests::XPicture box;
    std::thread answer([&] {
      const Window window = person.WaitForFocus(c.title);
      if (!window) return;
      // The grab is taken in the answering thread before Enter; box is read here only after join.
      tests::WaitFor([&] { return person.Painted(window) && (box = person.Grab(window)).Dark(0, 0, 200, 60) > 20; });
      person.Press({"Return"});
    });
    try {
      MessageDlg(c.message, c.type, {mbOK}, 0);
    } catch (const rtl::Exception& e) {
      ADD_FAILURE() << e.Message();
    }
    answer.join();
    const std::string name = c.title + " " + c.message;
    int iconPixels = 0, otherColours = 0;
    for (int y = 0; y < box.height; ++y)
      for (int x = 0; x < box.width; ++x) {
        const uint32_t pixel = box.At(x, y);
        iconPixels += c.icon && c.icon(pixel);
        otherColours += coloured(pixel) && !(c.icon && c.icon(pixel));
      }
    if (c.icon) {
      EXPECT_GT(iconPixels, 300) << name;
    }
    EXPECT_EQ(otherColours, 0) << name;
    // Kept by title and message; both kinds draw blue, so the two 60 x 60 corners can differ only
    // in shape.
    icons[name] = box.Part(0, 0, 60, 60);
    if (c.message != question) {
      EXPECT_EQ(lines(box), 1) << name;
    } else {
      EXPECT_EQ(lines(box), 2) << "the 737 pixels wrapped between words";
      // E.g. on a 1024-wide screen the long question's box must be between 512 and 720 pixels
      // wide.
      EXPECT_LE(box.width, screenWidth * 5 / 8 + 80) << "at about five eighths of the screen";
      EXPECT_GE(box.width, screenWidth / 2);
    }
  }
  EXPECT_FALSE(icons["Confirm Delete it?"] == icons["Information Delete it?"]) << "a question mark, not an i";
}

TEST_F(FormWindow, AnInputPromptTakesWhatIsTypedAndEnterForOK) {
  std::thread answer([&] {
    if (person.WaitForFocus("New Folder")) {
      // The text is typed as soon as the prompt has focus, with no click into its edit line first.
      person.Type("Made 2");
      person.Press({"Return"});
    }
  });
  AnsiString value;
  bool answered = false;
  try {
    answered = InputQuery("New Folder", "Name of the new folder:", value);
  } catch (const rtl::Exception& e) {
    ADD_FAILURE() << e.Message();
  }
  answer.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(value, "Made 2");
}

}  // namespace
