/*
 * Checks Form and its controls against the real windows behind them: placement from a design in
 * twips, conversion between scale modes, native handles, and the Load and Unload events. Each test
 * builds its own MainWindow and compares two views of it, the values the properties return and the
 * whole-pixel geometry of the widgets. The property values depend on the scale mode of the
 * container, so tests that work in pixels switch the form's mode before they call Move. Event
 * handlers must be attached before Show or Unload raises them.
 */
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>

#include "platform/com/error.h"
#include "platform/com/text.h"
#include "platform/ui.h"
#include "ui_test_support.h"

namespace tessoma {
namespace {

using ui_test::GeometryOf;

// The main window's design: outer bounds and controls in twips.
struct MainWindow {
  // form has to stay the first member, because the references below are initialized by calls on
  // it. With Manual, the design's left and top are used: 120 / 15 = 8 and 450 / 15 = 30 pixels.
  Form form{{u"frmTessoma", u"Tessoma 网络摄像头照相 测试文件", 120, 450, 13035, 7170,
             StartUpPositionConstants::Manual}};
  PictureBox& Picture2 = form.AddPictureBox({u"Picture2", 180, 900, 5415, 6105});
  CommandButton& Command3 = form.AddCommandButton({u"Command3", u"照相", 240, 90, 1365, 495});
  PictureBox& Picture1 = form.AddPictureBox({u"Picture1", 5850, 900, 7065, 6165, vbPixels});
};

TEST(FormTest, DesignInTwipsPlacesWindowsAtFifteenTwipsAPixel) {
  MainWindow w;
  EXPECT_EQ(GeometryOf(w.Picture2), QRect(12, 60, 361, 407));
  EXPECT_EQ(GeometryOf(w.Command3), QRect(16, 6, 91, 33));
  EXPECT_EQ(GeometryOf(w.Picture1), QRect(390, 60, 471, 411));
  // The form's bounds are outer: the client area is the nominal frame smaller.
  QWidget* window = FormAccess::Widget(w.form);
  EXPECT_EQ(window->pos(), QPoint(8, 30));
  // 13035 / 15 = 869 outer pixels less two borders of 4 leave 861. 7170 / 15 = 478 less the
  // borders and a caption of 26 leaves 444, the ScaleHeight checked below.
  EXPECT_EQ(window->size(), QSize(869 - 2 * kFormBorderPixels, 478 - 2 * kFormBorderPixels - kFormCaptionPixels));
  EXPECT_EQ(w.form.Width(), 13035.0f);
  EXPECT_EQ(w.form.Height(), 7170.0f);
  EXPECT_EQ(w.form.ScaleWidth(), 861.0f * 15);
  EXPECT_EQ(ToUtf8(w.form.Caption()), "Tessoma 网络摄像头照相 测试文件");

  // Read back in the design's twips, then in pixels once the form works in pixels.
  EXPECT_EQ(w.Picture1.Left(), 5850.0f);
  EXPECT_EQ(w.Picture1.Height(), 6165.0f);
  // The form's mode decides the unit in which its controls report their places. Nothing moves:
  // Picture1.Left goes from 5850 twips to 390 pixels for the same window.
  w.form.SetScaleMode(vbPixels);
  EXPECT_EQ(w.form.ScaleWidth(), 861.0f);
  EXPECT_EQ(w.form.ScaleHeight(), 444.0f);
  EXPECT_EQ(w.Picture1.Left(), 390.0f);
  EXPECT_EQ(w.Picture1.Top(), 60.0f);
  EXPECT_EQ(w.Picture1.Width(), 471.0f);
  EXPECT_EQ(w.Command3.Height(), 33.0f);
}

struct RoundingCase {
  std::string name;
  // The scale mode set on the form, and so the unit of the four values passed to Move.
  std::int16_t mode;
  float left, top, width, height;
  QRect placed;
  // Names the case in test listings.
  friend void PrintTo(const RoundingCase& c, std::ostream* os) { *os << c.name; }
};

class MoveRoundingTest : public ::testing::TestWithParam<RoundingCase> {};

// Values stay as given; only the window goes to whole pixels, halves away from zero.
TEST_P(MoveRoundingTest, KeepsTheValuesAndPlacesTheWindowAtWholePixels) {
  const RoundingCase& c = GetParam();
  MainWindow w;
  w.form.SetScaleMode(c.mode);
  w.Picture2.Move(c.left, c.top, c.width, c.height);
  EXPECT_EQ(w.Picture2.Left(), c.left);
  EXPECT_EQ(w.Picture2.Top(), c.top);
  EXPECT_EQ(w.Picture2.Width(), c.width);
  EXPECT_EQ(w.Picture2.Height(), c.height);
  EXPECT_EQ(GeometryOf(w.Picture2), c.placed);
}

// Halves go away from zero: 50.5 becomes 51 and -3.5 becomes -4. In twips 7 / 15 = 0.47 gives 0, 8
// / 15 = 0.53 gives 1, and 22.5 / 15 = 1.5 gives 2. A point is 20 twips, so 7.5 points are 10
// pixels; an inch is 96 pixels, so 0.01 inch is 0.96 and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveRoundingTest,
    ::testing::Values(RoundingCase{"PixelFractions", vbPixels, 10.25f, 50.5f, 430.75f, 339.5f, QRect(10, 51, 431, 340)},
                      RoundingCase{"NegativeAndHalves", vbPixels, -3.5f, 0.49f, 0.5f, 0.0f, QRect(-4, 0, 1, 0)},
                      RoundingCase{"Twips", vbTwips, 7.0f, 8.0f, 22.5f, 6465.0f, QRect(0, 1, 2, 431)},
                      RoundingCase{"Points", vbPoints, 7.5f, 15.0f, 30.0f, 0.75f, QRect(10, 20, 40, 1)},
                      RoundingCase{"Inches", vbInches, 1.0f, 0.5f, 2.25f, 0.01f, QRect(96, 48, 216, 1)}));

TEST(FormTest, PictureBoxScaleSizeIsTheInnerAreaInItsOwnScaleMode) {
  MainWindow w;
  w.form.SetScaleMode(vbPixels);
  // Picture1 works in pixels, Picture2 keeps twips.
  w.Picture1.Move(10, 50, 430.5f, 340);
  w.Picture2.Move(470, 50, 380, 360);
  const int border = kPictureBoxBorderPixels;
  // The inner area is taken from the placed window, not from the value given: 430.5 is placed as
  // 431, and two borders of 2 leave 427.
  EXPECT_EQ(w.Picture1.ScaleWidth(), 431.0f - 2 * border);
  EXPECT_EQ(w.Picture1.ScaleHeight(), 340.0f - 2 * border);
  // The form works in pixels but Picture2 still measures its inside in twips: 380 - 4 = 376
  // pixels, or 5640 twips.
  EXPECT_EQ(w.Picture2.ScaleWidth(), (380.0f - 2 * border) * 15);
  EXPECT_EQ(w.Picture2.ScaleHeight(), (360.0f - 2 * border) * 15);
  // The client window is exactly that inner area, inside the border.
  EXPECT_EQ(ControlAccess::Client(w.Picture1)->geometry(), QRect(border, border, 427, 336));
  // The box's own scale mode does not change where it stands.
  w.Picture2.SetScaleMode(vbPixels);
  EXPECT_EQ(w.Picture2.ScaleWidth(), 376.0f);
  EXPECT_EQ(w.Picture2.Left(), 470.0f);
  // Too small for its border: an empty inner area.
  w.Picture2.Move(0, 0, 3, 0);
  // 3 pixels less 4 of border would be -1; the size stops at 0.
  EXPECT_EQ(w.Picture2.ScaleWidth(), 0.0f);
  EXPECT_EQ(w.Picture2.ScaleHeight(), 0.0f);
}

TEST(FormTest, InvalidScaleModesAndSizesRaise380AndChangeNothing) {
  MainWindow w;
  for (std::int16_t mode : {vbUser, vbCharacters, std::int16_t{8}, std::int16_t{-1}}) {
    SCOPED_TRACE(mode);
    try {
      w.Picture1.SetScaleMode(mode);
      ADD_FAILURE() << "no error";
    } catch (const RaisedError& e) {
      EXPECT_EQ(e.Number(), kInvalidPropertyValue);
    }
    EXPECT_THROW(w.form.SetScaleMode(mode), RaisedError);
  }
  EXPECT_EQ(w.Picture1.ScaleMode(), vbPixels);
  EXPECT_EQ(w.form.ScaleMode(), vbTwips);
  EXPECT_THROW(w.Picture2.Move(0, 0, -1, 10), RaisedError);
  // NaN needs a case of its own, since a plain test for width < 0 is false for it.
  EXPECT_THROW(w.Picture2.Move(0, 0, 10, std::nanf("")), RaisedError);
  // A refused Move leaves both the window and the stored twips as they were.
  EXPECT_EQ(GeometryOf(w.Picture2), QRect(12, 60, 361, 407));
  EXPECT_EQ(w.Picture2.Width(), 5415.0f);
}

// Walks up the X window tree from `window`; true when `ancestor` is on the way.
bool IsXDescendant(xcb_connection_t* c, xcb_window_t window, xcb_window_t ancestor) {
  // The walk normally ends at the ancestor or the root; the limit of 16 levels bounds it in any
  // case. The starting window itself is not compared, so a window does not count as its own
  // descendant.
  for (int depth = 0; depth < 16 && window != XCB_WINDOW_NONE; ++depth) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    if (!tree) return false;
    window = tree->parent;
    // Copied out before the reply is freed; xcb replies are malloc'ed and belong to the caller.
    const xcb_window_t root = tree->root;
    std::free(tree);
    if (window == ancestor) return true;
    if (window == root) return false;
  }
  return false;
}

TEST(FormTest, PictureBoxHandleIsANativeChildWindowOfTheInnerArea) {
  MainWindow w;
  const HWND handle = w.Picture1.hWnd();  // asked before the form shows, as Form_Load does
  ASSERT_NE(handle, 0);
  EXPECT_NE(handle, w.Picture2.hWnd());
  EXPECT_NE(handle, w.form.hWnd());
  // internalWinId() reports an existing native window without creating one, as winId() would, so
  // this shows that hWnd() made it.
  EXPECT_TRUE(ControlAccess::Client(w.Picture1)->internalWinId());
  w.form.SetScaleMode(vbPixels);
  w.Picture1.Move(10, 50, 430, 340);
  w.form.Show();
  // Mapping is asynchronous on X, so the map state further down means something only after the
  // window is exposed.
  ASSERT_TRUE(ui_test::WaitUntil([&] { return FormAccess::Widget(w.form)->windowHandle()->isExposed(); }));
  EXPECT_EQ(w.Picture1.hWnd(), handle);
  if (!ui_test::IsXcb()) GTEST_SKIP() << "window ids are X windows only on xcb";

  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  ASSERT_NE(x11, nullptr);
  xcb_connection_t* c = x11->connection();
  const auto xid = static_cast<xcb_window_t>(handle);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, xid), nullptr);
  ASSERT_NE(geometry, nullptr) << "no X window " << handle;
  // 430 and 340 less two borders of 2: the handle names the inner client window, not the box
  // around it.
  EXPECT_EQ(geometry->width, 426);
  EXPECT_EQ(geometry->height, 336);
  std::free(geometry);
  EXPECT_TRUE(IsXDescendant(c, xid, static_cast<xcb_window_t>(w.form.hWnd())));
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xid), nullptr);
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->map_state, XCB_MAP_STATE_VIEWABLE);
  std::free(attributes);
}

TEST(FormTest, LoadIsRaisedOnceBeforeTheFirstShowAndUnloadOnClose) {
  ui_test::RecordedBoxes none;
  MainWindow w;
  int loads = 0, unloads = 0;
  bool visibleAtLoad = true;
  // Starts at 1 so that the first close is refused; it is set to 0 before the second.
  std::int16_t cancelNext = 1;
  w.form.OnLoad([&] {
    ++loads;
    visibleAtLoad = w.form.Visible();
  });
  w.form.OnUnload([&](std::int16_t& Cancel) {
    ++unloads;
    // Cancel arrives as 0 each time; the 1 left by an earlier refusal must not carry over.
    EXPECT_EQ(Cancel, 0);
    Cancel = cancelNext;
  });
  w.form.Show();
  w.form.Show();
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(visibleAtLoad);
  EXPECT_TRUE(w.form.Visible());

  // The window system's close request: a cancelling Unload keeps the form.
  FormAccess::Widget(w.form)->windowHandle()->close();
  EXPECT_EQ(unloads, 1);
  EXPECT_TRUE(w.form.Visible());
  EXPECT_TRUE(w.form.Loaded());

  cancelNext = 0;
  w.form.Unload();
  EXPECT_EQ(unloads, 2);
  EXPECT_FALSE(w.form.Visible());
  EXPECT_FALSE(w.form.Loaded());

  // Showing again loads again.
  w.form.Show();
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(none.records.empty());
}

TEST(FormTest, AnErrorInLoadIsReportedAndTheFormStillShows) {
  ui_test::RecordedBoxes boxes;
  MainWindow w;
  bool afterError = false;
  w.form.OnLoad([&] {
    w.form.SetScaleMode(vbPixels);
    // Raise throws, so the next line must not run. The error ends the handler but not Show, which
    // reports it in one box.
    Raise(err::kObjectNotSet);
    afterError = true;
  });
  w.form.Show();
  EXPECT_FALSE(afterError);
  EXPECT_TRUE(w.form.Visible());
  EXPECT_EQ(w.form.ScaleMode(), vbPixels);  // what Load did before the error stays done
  ASSERT_EQ(boxes.records.size(), 1u);
  EXPECT_EQ(boxes.records[0].Kind, MessageBoxKind::Error);

  // An Unload that fails still closes.
  w.form.OnUnload([](std::int16_t&) { Raise(err::kDivisionByZero); });
  w.form.Unload();
  EXPECT_FALSE(w.form.Visible());
  // One box from Load and one from Unload.
  EXPECT_EQ(boxes.records.size(), 2u);
}

TEST(FormTest, ResizingTheFormMovesNothing) {
  MainWindow w;
  w.form.SetScaleMode(vbPixels);
  w.Picture1.Move(10, 50, 430, 340);
  w.form.Show();
  QWidget* window = FormAccess::Widget(w.form);
  for (QSize size : {QSize(1200, 800), QSize(300, 200)}) {
    window->resize(size);
    // A shown window may take its new size later. The result is not tested here because the
    // ScaleWidth check fails if the size never arrives.
    ui_test::WaitUntil([&] { return window->size() == size; });
    EXPECT_EQ(w.form.ScaleWidth(), static_cast<float>(size.width()));
    EXPECT_EQ(GeometryOf(w.Picture1), QRect(10, 50, 430, 340));
    EXPECT_EQ(GeometryOf(w.Picture2), QRect(12, 60, 361, 407));
    EXPECT_EQ(GeometryOf(w.Command3), QRect(16, 6, 91, 33));
  }
}

TEST(FormTest, RunReturnsWhenTheLastFormUnloads) {
  MainWindow w;
  int unloads = 0;
  w.form.OnUnload([&](std::int16_t&) { ++unloads; });
  w.form.Show();
  // Queued before Run starts and fired by its event loop; Run has to return once this sole form is
  // unloaded.
  QTimer::singleShot(50, [&] { w.form.Unload(); });
  EXPECT_EQ(ApplicationForTesting().Run(), 0);
  EXPECT_EQ(unloads, 1);
}

}  // namespace
}  // namespace tessoma
