/*
 * Tests what a picture box draws by grabbing its pixels and comparing them with known colours or
 * with a grab taken while it was empty. The fixture shows the form and keeps that empty grab as
 * the background, so a test sets an image, a picture or text and then grabs again. Grabs cover the
 * border too, so image coordinates are shifted by kPictureBoxBorderPixels, and a pixel is found at
 * y * width + x. The timer test at the end uses no box and depends on DoEvents being called to
 * deliver its ticks.
 */
#include <QColor>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "platform/ui.h"
#include "tests/platform/com/counting_object.h"
#include "ui_test_support.h"

#include "platform/gdi.h"
#include "platform/ole.h"

namespace tessoma {
namespace {


// Pixels are 0xAARRGGBB with full alpha, so they can be compared directly with grabbed ones.
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kCyan = 0xFF00FFFF;

// A form in pixels with one 40 x 30 pixel box at 5, 5.
class PictureBoxTest : public ::testing::Test {
 protected:
  // The scale mode is set before Move so that 5, 5, 40, 30 are taken as pixels. The background is
  // grabbed last, once the form is shown and before a test has set an image.
  void SetUp() override {
    form.SetScaleMode(vbPixels);
    box.Move(5, 5, 40, 30);
    form.Show();
    background = GrabForTesting(box);
  }
  Form form{{u"frm", u"picture", 0, 0, 1500, 1500}};
  // A reference to a control made by the form, so the form has to be declared, and thus built,
  // first.
  PictureBox& box = form.AddPictureBox({u"Picture2", 0, 0, 600, 450});
  PictureImage background;
};

TEST_F(PictureBoxTest, DrawsTheImageUnscaledAtTheTopLeftOfTheInnerArea) {
  const int b = kPictureBoxBorderPixels;
  box.SetImageForTesting({3, 2, {kRed, kGreen, kBlue, kWhite, kBlack, kCyan}});
  const PictureImage shot = GrabForTesting(box);
  ASSERT_EQ(shot.width, 40);
  ASSERT_EQ(shot.height, 30);
  const std::uint32_t expected[2][3] = {{kRed, kGreen, kBlue}, {kWhite, kBlack, kCyan}};
  // With a border of 2, image pixel 2,1 is found at (1 + 2) * 40 + 2 + 2 = 124 and must be cyan.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(shot.pixels[(y + b) * 40 + x + b], expected[y][x]) << x << "," << y;
  // Beside and below the image, and the border itself, stay as they were.
  for (auto [x, y] : {std::pair{b + 3, b}, {b, b + 2}, {b + 10, b + 10}, {0, 0}, {1, 1}, {39, 29}})
    EXPECT_EQ(shot.pixels[y * 40 + x], background.pixels[y * 40 + x]) << x << "," << y;
  // The border is drawn: its pixels differ from the inner background.
  EXPECT_NE(background.pixels[0], background.pixels[b * 40 + b]);
}

TEST_F(PictureBoxTest, ALargerImageIsClippedNotScaled) {
  PictureImage big{100, 100, std::vector<std::uint32_t>(100 * 100)};
  // Red holds twice x and green twice y, at most 198, so a pixel's colour tells where it came
  // from. Pixel 35,25 must be 0xFF463200; a scaled image would show another colour there.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) big.pixels[y * 100 + x] = 0xFF000000u | (x * 2) << 16 | (y * 2) << 8;
  box.SetImageForTesting(big);
  const PictureImage shot = GrabForTesting(box);
  const int b = kPictureBoxBorderPixels;
  for (auto [x, y] : {std::pair{0, 0}, {35, 25}, {20, 7}})
    EXPECT_EQ(shot.pixels[(y + b) * 40 + x + b], big.pixels[y * 100 + x]) << x << "," << y;
  EXPECT_EQ(shot.pixels[0], background.pixels[0]);  // the border stays on top
}

TEST_F(PictureBoxTest, ClearingShowsTheBackgroundAgain) {
  box.SetImageForTesting({1, 1, {kRed}});
  // Without this check the test would also pass if the image had never been drawn.
  ASSERT_NE(GrabForTesting(box).pixels, background.pixels);
  box.ClearPicture();
  EXPECT_EQ(GrabForTesting(box).pixels, background.pixels);
  EXPECT_FALSE(box.Picture());
}

TEST_F(PictureBoxTest, HoldsOneReferenceToThePictureUntilCleared) {
  int destroyed = 0;
  auto* object = new testing::CountingObject(&destroyed);
  {
    // Adopt takes over the reference the object was created with, so the second one counted below
    // is the box's own.
    auto picture = ComPtr<IUnknown>::Adopt(object);
    box.SetPicture(picture);
    EXPECT_EQ(object->refs, 2u);
    EXPECT_EQ(box.Picture().get(), picture.get());
  }
  EXPECT_EQ(destroyed, 0);
  // Not a bitmap picture: nothing is drawn.
  EXPECT_EQ(GrabForTesting(box).pixels, background.pixels);
  // The local pointer is gone by now, so the box holds the last reference and clearing destroys
  // the object.
  box.ClearPicture();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(PictureBoxTest, DrawsTheBitmapOfAStandardPicture) {
  BITMAPINFO info{};
  // The negative height makes the rows run from the top down, so the first two values below are
  // the top row.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
  ASSERT_NE(bitmap, 0u);
  // The high byte is zero in the source, yet the grabbed pixels must come out with full alpha.
  const std::uint32_t rows[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};  // BGRA in memory
  std::memcpy(bits, rows, sizeof rows);
  PICTDESC desc{};
  desc.cbSizeofstruct = 16;
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = bitmap;
  ComPtr<IUnknown> picture;
  // The third argument gives the bitmap to the picture, so the test does not delete it.
  ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPictureDisp, 1, picture.put_void()), S_OK);
  box.SetPicture(picture);
  const PictureImage shot = GrabForTesting(box);
  const int b = kPictureBoxBorderPixels;
  EXPECT_EQ(shot.pixels[b * 40 + b], kRed);
  EXPECT_EQ(shot.pixels[b * 40 + b + 1], kGreen);
  EXPECT_EQ(shot.pixels[(b + 1) * 40 + b], kBlue);
  EXPECT_EQ(shot.pixels[(b + 1) * 40 + b + 1], kWhite);
  box.ClearPicture();
}

TEST_F(PictureBoxTest, ZoomShowsTheWholeImageScaledToFitKeepingItsShapeCentred) {
  // 60 x 20, red on the left half, blue on the right: in the 36 x 26 inner area it is
  // drawn 36 x 12, 7 pixels down.
  PictureImage wide{60, 20, std::vector<std::uint32_t>(60 * 20)};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x) wide.pixels[y * 60 + x] = x < 30 ? kRed : kBlue;
  // The width sets the scale: 36 / 60 is 0.6, less than 26 / 20. The height becomes 20 * 0.6 = 12
  // and the offset (26 - 12) / 2 = 7, so the image fills rows 7 to 18 and changes colour at column
  // 18.
  box.SetSizeMode(PictureSizeMode::Zoom);
  EXPECT_EQ(box.SizeMode(), PictureSizeMode::Zoom);
  box.SetImageForTesting(wide);
  const PictureImage shot = GrabForTesting(box);
  const int b = kPictureBoxBorderPixels;
  auto at = [&](int x, int y) { return shot.pixels[(y + b) * 40 + x + b]; };
  EXPECT_EQ(at(1, 13), kRed);
  EXPECT_EQ(at(34, 13), kBlue) << "the right edge of the image is shown";
  EXPECT_EQ(at(17, 8), kRed);
  EXPECT_EQ(at(18, 17), kBlue);
  EXPECT_EQ(at(18, 2), background.pixels[(2 + b) * 40 + 18 + b]) << "above the image: background";
  EXPECT_EQ(at(18, 23), background.pixels[(23 + b) * 40 + 18 + b]) << "below it too";

  box.SetSizeMode(PictureSizeMode::Normal);
  // Column 20 tells the two modes apart: unscaled, the red half is 30 wide and covers it, while
  // zoomed it was blue.
  EXPECT_EQ(GrabForTesting(box).pixels[(b + 10) * 40 + b + 20], kRed) << "unscaled again: the red half at the top-left";
}

TEST_F(PictureBoxTest, PrintedTextIsDrawnOverThePictureUntilCls) {
  Form wide{{u"frm2", u"print", 0, 0, 6000, 3000}};
  wide.SetScaleMode(vbPixels);
  PictureBox& notice = wide.AddPictureBox({u"Picture1", 0, 0, 4500, 2250, vbPixels});
  wide.Show();
  const PictureImage empty = GrabForTesting(notice);
  notice.Print(u"摄像机已断开: Cam");
  notice.Print(u"line two\r\nline three");
  // A second Print starts a new line, and the line break inside its text is stored as a single
  // line feed.
  EXPECT_EQ(notice.PrintedText(), u"摄像机已断开: Cam\nline two\nline three");
  const PictureImage printed = GrabForTesting(notice);
  EXPECT_NE(printed.pixels, empty.pixels) << "the text is drawn";
  notice.Cls();
  EXPECT_EQ(notice.PrintedText(), u"");
  EXPECT_EQ(GrabForTesting(notice).pixels, empty.pixels);

  notice.SetImageForTesting({1, 1, {kRed}});
  notice.Print(u"x");
  notice.Cls();
  // This box is not 40 pixels wide, so the row length comes from its own grab.
  EXPECT_EQ(GrabForTesting(notice).pixels[kPictureBoxBorderPixels * printed.width + kPictureBoxBorderPixels], kRed)
      << "Cls keeps the picture";
}

TEST(TimerTest, RaisesItsEventWhileEnabledAndStopsWhenDisabled) {
  Timer timer;
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 0);
  int ticks = 0;
  timer.OnTimer([&] { ++ticks; });
  timer.SetInterval(10);
  // Ticks are delivered from within DoEvents, so a plain sleep would let none through; the short
  // sleep just keeps the loop from spinning.
  auto pump = [](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      DoEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  pump(60);
  EXPECT_EQ(ticks, 0) << "disabled";
  timer.SetEnabled(true);
  pump(200);
  // About 20 ticks would fit in 200 ms at this interval; asking for 3 leaves room for a slow
  // machine.
  EXPECT_GE(ticks, 3);
  timer.SetEnabled(false);
  const int stopped = ticks;
  pump(60);
  EXPECT_EQ(ticks, stopped);
  EXPECT_THROW(timer.SetInterval(-1), RaisedError);
}

}  // namespace
}  // namespace tessoma
