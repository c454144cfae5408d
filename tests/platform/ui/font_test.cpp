#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "ui_test_support.h"

namespace tessoma {
namespace {

// Pixels that differ from the top-left pixel inside the button's face: the drawn text.
int InkIn(const PictureImage& image) {
  int ink = 0;
  const std::uint32_t face = image.pixels.at(static_cast<std::size_t>(image.width) * 4 + 4);
  for (int y = 4; y < image.height - 4; ++y)
    for (int x = 4; x < image.width - 4; ++x)
      if (image.pixels[static_cast<std::size_t>(y) * image.width + x] != face) ++ink;
  return ink;
}

TEST(FontTest, TheWindowFontIsACjkFace) {
  const QFontInfo info(QApplication::font());
  EXPECT_TRUE(info.family().contains(QLatin1String("CJK"))) << info.family().toStdString();
  const QFontMetrics metrics(QApplication::font());
  for (char32_t c : {U'照', U'相', U'网', U'络'}) EXPECT_TRUE(metrics.inFontUcs4(c)) << static_cast<unsigned>(c);
}

// Glyphs the fonts lack all draw as the same box; real glyphs draw as themselves.
TEST(FontTest, ChineseCaptionsDrawAsDistinctGlyphsNotBoxes) {
  Form form({u"frm", u"Tessoma 网络摄像头照相 测试文件", 0, 0, 6000, 3000});
  auto button = [&](const char16_t* caption) -> CommandButton& {
    return form.AddCommandButton({caption, caption, 240, 90, 1365, 495});
  };
  CommandButton& snap = button(u"照相");
  CommandButton& test = button(u"测试");
  // Unassigned code points: what a missing glyph looks like.
  CommandButton& missingA = button(u"\u0378\u0379");
  CommandButton& missingB = button(u"\u0380\u0381");
  form.Show();

  const PictureImage a = GrabForTesting(snap);
  const PictureImage b = GrabForTesting(test);
  const PictureImage boxesA = GrabForTesting(missingA);
  const PictureImage boxesB = GrabForTesting(missingB);
  ASSERT_EQ(a.width, 91);
  ASSERT_EQ(a.height, 33);
  EXPECT_TRUE(boxesA.pixels == boxesB.pixels) << "missing glyphs should draw alike";
  EXPECT_GT(InkIn(a), 30);
  EXPECT_TRUE(a.pixels != b.pixels) << "照相 and 测试 draw alike";
  EXPECT_TRUE(a.pixels != boxesA.pixels) << "照相 draws as missing glyphs";
  EXPECT_TRUE(b.pixels != boxesA.pixels) << "测试 draws as missing glyphs";
}

}  // namespace
}  // namespace tessoma
