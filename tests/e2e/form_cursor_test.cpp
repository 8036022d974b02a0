// A form's own cursor as the X server shows it over the form's window, read from
// another client (XFixes): set while the program works without returning to its
// loop, as the install driver's hourglass is while a file list downloads, it shows
// at once; set back, the form's window shows what it showed before.
#include <gtest/gtest.h>

#include <vector>

#include "tests/common/wait_for.h"
#include "tests/e2e/x_person.h"
#include "vcl/application.h"
#include "vcl/forms.h"
#include "vcl/owned.h"

// After the gtest headers, whose names X's macros (None, ...) would spoil.
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

namespace {

using namespace vcl;

// The cursor's picture where the pointer is.
struct CursorPicture {
  int width = 0, height = 0, xhot = 0, yhot = 0;
  std::vector<unsigned long> pixels;
  bool operator==(const CursorPicture& other) const = default;
};

CursorPicture ShownCursor(::Display* display) {
  CursorPicture picture;
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) return picture;
  picture = {image->width, image->height, image->xhot, image->yhot,
             std::vector<unsigned long>(image->pixels, image->pixels + image->width * image->height)};
  XFree(image);
  return picture;
}

void PointInto(::Display* display, Window window) {
  XWarpPointer(display, None, window, 0, 0, 0, 0, 20, 20);
  XSync(display, False);
}

// The X server's hourglass: the picture over a window of the test's own with it.
CursorPicture Hourglass(::Display* display) {
  Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 500, 400, 60, 60, 0, 0, 0);
  Cursor watch = XCreateFontCursor(display, XC_watch);
  XDefineCursor(display, probe, watch);
  XMapWindow(display, probe);
  PointInto(display, probe);
  CursorPicture picture = ShownCursor(display);
  XDestroyWindow(display, probe);
  XFreeCursor(display, watch);
  XSync(display, False);
  return picture;
}

TEST(FormCursor, AShownFormsHourglassShowsAtOnceWithoutTheLoopAndGoesWhenSetBack) {
  tests::XPerson person;
  ::Display* display = person.Display();
  const CursorPicture hourglass = Hourglass(display);
  ASSERT_GT(hourglass.width, 0);

  vcl::Owned<TForm> form(TCustomForm::CreateNew<TForm>(nullptr));
  form->SetCaption("Reading file information");
  form->SetBounds(30, 20, 300, 200);
  form->Show();
  Window window = 0;
  ASSERT_TRUE(tests::WaitFor([&] {
    Application->ProcessMessages();
    return (window = person.Find(form->Caption())) != 0 && person.Painted(window);
  }));
  PointInto(display, window);
  const CursorPicture before = ShownCursor(display);
  EXPECT_NE(before, hourglass);

  // From here on the program does not return to its loop.
  const auto shown = [&](const CursorPicture& picture) {
    return tests::WaitFor([&] { return ShownCursor(display) == picture; }, std::chrono::seconds(10));
  };
  form->SetCursor(crHourGlass);
  EXPECT_TRUE(shown(hourglass));
  form->SetCursor(crDefault);
  EXPECT_TRUE(shown(before));
}

}  // namespace
