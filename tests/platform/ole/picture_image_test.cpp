/*
 * Checks that the bitmap of a picture object reads back in one pixel layout, whatever the format
 * of the section beneath. For each format the same six colours are painted, the section is handed
 * to a picture that owns it, and GetPictureImage must give the same pixels, top row first and with
 * full alpha. A separate test covers objects with no readable bitmap, where the call gives false.
 */
#include "platform/ole/picture_image.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/com.h"
#include "platform/gdi.h"
#include "platform/ole.h"
#include "tests/platform/com/counting_object.h"
#include "tests/platform/gdi/dib_builder.h"

namespace tessoma {
namespace {

using testing::DibFormat;
using testing::MakeSection;
using testing::Quad;
using testing::Section;

// With own left at 1 the picture deletes the bitmap on its last release, so the caller must not
// delete it as well. With 0 the caller still has to.
ComPtr<IUnknown> PictureOf(HBITMAP hbm, BOOL own = 1) {
  PICTDESC d{};
  d.cbSizeofstruct = sizeof d;
  d.picType = PICTYPE_BITMAP;
  d.bmp.hbitmap = hbm;
  ComPtr<IUnknown> p;
  EXPECT_EQ(OleCreatePictureIndirect(&d, IID_IUnknown, own, p.put_void()), S_OK);
  return p;
}

// Three columns and two rows: red green blue over white black red.
const std::vector<std::uint32_t> kExpected = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                              0xFFFFFFFF, 0xFF000000, 0xFFFF0000};

// Index 4 lands in column 4 % 3 = 1 of row 4 / 3 = 1. The mask drops the alpha byte, so the 0xFF
// expected there must come from the conversion.
void Paint(const Section& s) {
  for (int i = 0; i < 6; ++i) s.Put(i % 3, i / 3, kExpected[i] & 0xFFFFFF);
}

struct FormatCase {
  const char* name;
  DibFormat format;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class PlatformOlePictureImage : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PlatformOlePictureImage, GivesTopDownOpaquePixels) {
  // Counted before the section exists, so the final comparison covers the section and whatever the
  // conversion made.
  std::size_t before = GdiHandleCountForTesting();
  auto s = MakeSection(GetParam().format);
  ASSERT_NE(s.handle, 0u);
  Paint(s);
  {
    // The picture is the owner, and leaving this block is what deletes the section.
    auto pic = PictureOf(s.handle);
    PictureImage image;
    ASSERT_TRUE(GetPictureImage(pic.get(), &image));
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, kExpected);
  }
  EXPECT_EQ(GdiHandleCountForTesting(), before);
}

// Holds each painted colour exactly, so the 8-bit case loses nothing to nearest-colour matching.
const std::vector<RGBQUAD> kTable = {Quad(0x000000), Quad(0xFF0000), Quad(0x00FF00), Quad(0x0000FF), Quad(0xFFFFFF)};

// A negative height makes the rows run top-down. Three pixels of 24 bits take 9 bytes, padded to
// 12 a row, and in the 16-bit formats a full 5-bit channel, 31, must widen to 255 rather than 248.
INSTANTIATE_TEST_SUITE_P(
    Formats, PlatformOlePictureImage,
    ::testing::Values(FormatCase{"bgrx32_bottom_up", {3, 2, 32}}, FormatCase{"bgrx32_top_down", {3, -2, 32}},
                      FormatCase{"palette8_bottom_up", {3, 2, 8, BI_RGB, {}, kTable}},
                      FormatCase{"bgr24_padded_rows", {3, 2, 24}},
                      FormatCase{"rgb555", {3, -2, 16}},
                      FormatCase{"rgb565", {3, 2, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}}},
                      FormatCase{"rgbx32", {3, 2, 32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformOlePictureImageRefused, NoPictureOrADeletedBitmapGivesFalse) {
  PictureImage image;
  image.width = 7;
  EXPECT_FALSE(GetPictureImage(nullptr, &image));

  auto s = MakeSection(DibFormat{2, 2, 32});
  // Without ownership the test can delete the bitmap while the picture lives, which leaves the
  // picture with a dead handle.
  auto pic = PictureOf(s.handle, 0);
  EXPECT_EQ(DeleteObject(s.handle), 1);
  EXPECT_FALSE(GetPictureImage(pic.get(), &image));
  EXPECT_EQ(image.width, 7);  // untouched

  // An object that is no picture at all.
  auto other = ComPtr<IUnknown>::Adopt(new testing::CountingObject);
  EXPECT_FALSE(GetPictureImage(other.get(), &image));
}

}  // namespace
}  // namespace tessoma
