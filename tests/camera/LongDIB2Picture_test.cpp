/*
 * Feeds clsCamera::LongDIB2Picture with bitmaps packed into 32-bit words and checks the picture,
 * the raised error or the empty result that comes back. LongDib builds the arrays from a header
 * and raw bytes, and two parameter tables run them through one test for good frames and one for
 * bad. Apart from the last test, each takes the GDI handle count before converting and passes it
 * to ExpectReleased, which has to run after the picture is gone, because a live picture holds a
 * handle.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "camera/clsCamera.h"
#include "platform/gdi.h"
#include "platform/ole.h"
#include "support/DShowRegistered.h"
#include "support/clsCameraTestAccess.h"
#include "tests/support/RaisedNumber.h"

namespace tessoma {
namespace {

// A Long DIB: the header, then whatever follows it, padded to whole words.
std::vector<std::int32_t> LongDib(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                                  std::uint32_t compression, std::uint32_t clrUsed, const std::vector<std::uint8_t>& rest,
                                  std::uint32_t sizeImage = 0) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bitCount;
  h.biCompression = compression;
  h.biSizeImage = sizeImage;
  h.biClrUsed = clrUsed;
  // Adding 3 before dividing rounds up to whole words: 40 header bytes and 16 pixel bytes give 59
  // / 4 = 14 words, and 5 extra bytes would give 12 words with three zero bytes at the end.
  std::vector<std::int32_t> words((sizeof h + rest.size() + 3) / 4, 0);
  std::memcpy(words.data(), &h, sizeof h);
  // The cast makes the offset count bytes instead of words. An empty vector may have a null data
  // pointer, which memcpy must not be given even for a size of 0.
  if (!rest.empty()) std::memcpy(reinterpret_cast<std::uint8_t*>(words.data()) + sizeof h, rest.data(), rest.size());
  return words;
}

// T is named at each call because its size decides the layout. On a little-endian machine the
// 32-bit value 0x0000FF becomes the bytes FF 00 00 00, which a 32-bit DIB reads as blue, green,
// red and an unused byte.
template <typename T>
std::vector<std::uint8_t> Bytes(std::initializer_list<T> values) {
  std::vector<std::uint8_t> out(values.size() * sizeof(T));
  std::memcpy(out.data(), values.begin(), out.size());
  return out;
}

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// 256 palette indexes (16-bit, as DIB_PAL_COLORS reads them), entry i naming palette entry
// i % 20, in the 256 words biClrUsed gives the color table.
std::vector<std::uint8_t> PaletteIndexTable() {
  // 512 entries of 2 bytes are 1024 bytes, or 256 words. The indexes fill only the first half; the
  // zeros after them bring the pixels to the word where the conversion looks for them.
  std::vector<std::uint16_t> table(512, 0);
  for (std::size_t i = 0; i < 256; ++i) table[i] = static_cast<std::uint16_t>(i % 20);
  std::vector<std::uint8_t> out(table.size() * 2);
  std::memcpy(out.data(), table.data(), out.size());
  return out;
}

struct Frame {
  std::string name;
  std::vector<std::int32_t> dib;
  std::int32_t width, height;
  std::vector<std::uint32_t> topDownPixels;  // 0xFFRRGGBB
  friend void PrintTo(const Frame& f, std::ostream* os) { *os << f.name; }
};

// DShowRegistered is a base, so it is set up before the camera member is constructed and torn down
// after the camera is destroyed.
class LongDIB2PictureTest : public ::testing::Test, private DShowRegistered {
 protected:
  void ExpectReleased(std::size_t handlesBefore) {
    EXPECT_EQ(clsCameraTestAccess::MemDC(camera), 0u);
    EXPECT_EQ(clsCameraTestAccess::OldBitmap(camera), 0u);
    EXPECT_EQ(GdiHandleCountForTesting(), handlesBefore);
  }
  clsCamera camera;
};

class LongDIB2PictureFrames : public LongDIB2PictureTest, public ::testing::WithParamInterface<Frame> {};

TEST_P(LongDIB2PictureFrames, CopiesThePixelsFromThePixelIndexIntoAnOwnedSection) {
  const Frame& f = GetParam();
  const std::size_t before = GdiHandleCountForTesting();
  {
    ComPtr<IUnknown> picture = camera.LongDIB2Picture(f.dib);
    ASSERT_TRUE(picture);
    // The one extra handle is the picture's own bitmap; a memory context left open would make it
    // two. The picture goes at the end of this block, before the count is checked again.
    EXPECT_EQ(GdiHandleCountForTesting(), before + 1);
    PictureImage image;
    ASSERT_TRUE(GetPictureImage(picture.get(), &image));
    EXPECT_EQ(image.width, f.width);
    EXPECT_EQ(image.height, f.height);
    EXPECT_EQ(image.pixels, f.topDownPixels);
  }
  ExpectReleased(before);
}

// Expected pixels are listed from the top row down, whatever the order in the array. A positive
// height stores the bottom row first, so Rgb32BottomUp's 1, 2 come last; with height -2 they come
// first. In Bitfields565 the second stored row, 0x001F and 0xFFFF, comes out on top as blue and
// white.
INSTANTIATE_TEST_SUITE_P(
    Formats, LongDIB2PictureFrames,
    ::testing::Values(
        Frame{"Rgb32BottomUp", LongDib(2, 2, 32, BI_RGB, 0, Bytes<std::uint32_t>({0x000001, 0x000002, 0x0000FF, 0x00FF00})),
              2, 2, {0xFF0000FF, 0xFF00FF00, 0xFF000001, 0xFF000002}},
        Frame{"Rgb32TopDown", LongDib(2, -2, 32, BI_RGB, 0, Bytes<std::uint32_t>({0x000001, 0x000002, 0x0000FF, 0x00FF00})),
              2, 2, {0xFF000001, 0xFF000002, 0xFF0000FF, 0xFF00FF00}},
        // 3 pixels of 3 bytes, padded to a 12-byte row.
        Frame{"Rgb24Padded", LongDib(3, 1, 24, BI_RGB, 0, Bytes<std::uint8_t>({0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0})),
              3, 1, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
        // Pixels at word 10 + 256, colors through the default palette's entries 13, 19, 0, 9.
        Frame{"Pal8ClrUsed256", LongDib(2, 1, 8, BI_RGB, 256, Concat(PaletteIndexTable(), Bytes<std::uint8_t>({13, 19, 0, 0}))),
              2, 1, {0xFFFF0000, 0xFFFFFFFF}},
        // Pixels after the three masks.
        Frame{"Bitfields565", LongDib(2, 2, 16, BI_BITFIELDS, 0,
                                      Concat(Bytes<std::uint32_t>({0xF800, 0x07E0, 0x001F}),
                                             Bytes<std::uint16_t>({0xF800, 0x07E0, 0x001F, 0xFFFF}))),
              2, 2, {0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00}}),
    [](const auto& info) { return info.param.name; });

struct BadFrame {
  std::string name;
  std::vector<std::int32_t> dib;
  std::int32_t error;
  friend void PrintTo(const BadFrame& f, std::ostream* os) { *os << f.name; }
};

class LongDIB2PictureBadFrames : public LongDIB2PictureTest, public ::testing::WithParamInterface<BadFrame> {};

TEST_P(LongDIB2PictureBadFrames, RaisesAndReleasesTheContextAndTheSection) {
  const BadFrame& f = GetParam();
  const std::size_t before = GdiHandleCountForTesting();
  EXPECT_EQ(RaisedNumber([&] { (void)camera.LongDIB2Picture(f.dib); }), f.error);
  ExpectReleased(before);
}

std::vector<std::int32_t> Truncated(std::vector<std::int32_t> dib, std::size_t words) {
  dib.resize(words);
  return dib;
}

// The row of INT_MAX / 16 pixels has 134217727 * 32 = 4294967264 bits, beyond a signed 32-bit
// number; 65536 rows of 262144 bytes overflow only at the image size; -2^31 has no positive
// counterpart. PixelsPastTheEnd holds 8 of the 16 bytes it needs. With two colors the pixels would
// start at word 12, but that array ends at word 10.
INSTANTIATE_TEST_SUITE_P(
    Faults, LongDIB2PictureBadFrames,
    ::testing::Values(
        BadFrame{"HeaderShorterThan40Bytes", Truncated(LongDib(2, 2, 32, BI_RGB, 0, {}), 9), err::kSubscriptOutOfRange},
        BadFrame{"EmptyArray", {}, err::kSubscriptOutOfRange},
        // The section is made, then the copy would read past the array's end.
        BadFrame{"PixelsPastTheEnd", LongDib(2, 2, 32, BI_RGB, 0, Bytes<std::uint32_t>({1, 2})), err::kSubscriptOutOfRange},
        BadFrame{"PixelIndexPastTheEnd", LongDib(1, 1, 32, BI_RGB, 2, Bytes<std::uint32_t>({1})), err::kSubscriptOutOfRange},
        BadFrame{"RowBitsOverflow", LongDib(INT_MAX / 16, 1, 32, BI_RGB, 0, {}), err::kOverflow},
        BadFrame{"ImageSizeOverflow", LongDib(65536, 65536, 32, BI_RGB, 0, {}), err::kOverflow},
        BadFrame{"HeightOfMinusTwoToThe31", LongDib(1, INT_MIN, 32, BI_RGB, 0, {}), err::kOverflow},
        BadFrame{"PixelIndexOverflow", LongDib(1, 1, 32, BI_RGB, 0x7FFFFFFF, {}), err::kOverflow}),
    [](const auto& info) { return info.param.name; });

TEST_F(LongDIB2PictureTest, FormatsWithoutASectionGiveNoPictureAndNoError) {
  const std::size_t before = GdiHandleCountForTesting();
  // A compressed frame copies biSizeImage bytes, but no section takes run-length data. The
  // whole color table is there, so the conversion gets as far as asking for the section.
  EXPECT_FALSE(camera.LongDIB2Picture(LongDib(2, 2, 8, BI_RLE8, 0, std::vector<std::uint8_t>(1024, 0), 8)));
  ExpectReleased(before);
  // A width of 0 gets no section either, and like the compressed frame it ends in an empty picture
  // without an error being raised.
  EXPECT_FALSE(camera.LongDIB2Picture(LongDib(0, 2, 32, BI_RGB, 0, Bytes<std::uint32_t>({1}))));
  ExpectReleased(before);
}

TEST_F(LongDIB2PictureTest, TheCallerKeepsItsArrayAndThePictureItsCopy) {
  std::vector<std::int32_t> dib = LongDib(2, 1, 32, BI_RGB, 0, Bytes<std::uint32_t>({0x000011, 0x002200}));
  ComPtr<IUnknown> picture = camera.LongDIB2Picture(dib);
  ASSERT_TRUE(picture);
  // Word 10 is the first pixel: the header takes 40 bytes and there is no color table. A picture
  // that still read from the array would show white here.
  dib[10] = 0x00FFFFFF;  // the caller writes its array again
  PictureImage image;
  ASSERT_TRUE(GetPictureImage(picture.get(), &image));
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFF000011, 0xFF002200}));
}

}  // namespace
}  // namespace tessoma
