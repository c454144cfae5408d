#include <gtest/gtest.h>

#include <ostream>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi.h"
#include "platform/gdi/dib_access.h"
#include "tests/platform/gdi/dib_builder.h"

namespace tessoma {
namespace {

using testing::BitmapInfoBlock;
using testing::DibFormat;
using testing::MakeSection;
using testing::Quad;

// Every test leaves the table as it found it.
class PlatformGdiDibSection : public ::testing::Test {
 protected:
  void SetUp() override { before_ = GdiHandleCountForTesting(); }
  void TearDown() override { EXPECT_EQ(GdiHandleCountForTesting(), before_); }
  std::size_t before_ = 0;
};

struct LayoutCase {
  const char* name;
  DibFormat format;
  std::int32_t stride;
  std::uint32_t sizeImage;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PlatformGdiDibSectionLayout : public PlatformGdiDibSection, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PlatformGdiDibSectionLayout, RowsAreDwordAlignedAndTheMemoryIsZeroedAndWritable) {
  const LayoutCase& c = GetParam();
  auto s = MakeSection(c.format);
  ASSERT_NE(s.handle, 0u);
  ASSERT_NE(s.bits, nullptr);

  DIBSECTION ds{};
  ASSERT_EQ(GetObject(s.handle, sizeof ds, &ds), static_cast<std::int32_t>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, c.format.width);
  EXPECT_EQ(ds.dsBm.bmHeight, s.Height());
  EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, c.format.bitCount);
  EXPECT_EQ(ds.dsBm.bmBits, s.bits);
  EXPECT_EQ(ds.dsBmih.biHeight, c.format.height);  // keeps the row order's sign
  EXPECT_EQ(ds.dsBmih.biSizeImage, c.sizeImage);
  EXPECT_EQ(ds.dshSection, 0u);
  if (c.format.compression == BI_BITFIELDS) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ds.dsBitfields[i], c.format.masks[i]);
  }

  auto surface = gdi::GetBitmapSurface(s.handle);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->TopDown(), c.format.height < 0);
  EXPECT_EQ(surface->SizeImage(), c.sizeImage);
  for (std::uint32_t i = 0; i < c.sizeImage; ++i) ASSERT_EQ(s.bits[i], 0) << "byte " << i;
  std::memset(s.bits, 0xA5, c.sizeImage);  // the sanitizer build sees a short allocation here
  EXPECT_EQ(DeleteObject(s.handle), 1);
}

const DibFormat k565{2, 3, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {}};
const DibFormat kRgbx{3, -2, 32, BI_BITFIELDS, {0x000000FF, 0x0000FF00, 0x00FF0000}, {}};

INSTANTIATE_TEST_SUITE_P(
    Depths, PlatformGdiDibSectionLayout,
    ::testing::Values(LayoutCase{"mono_1", {1, 1, 1}, 4, 4}, LayoutCase{"mono_33_topdown", {33, -2, 1}, 8, 16},
                      LayoutCase{"nibble_9", {9, 3, 4}, 8, 24}, LayoutCase{"byte_5", {5, 2, 8}, 8, 16},
                      LayoutCase{"rgb555_3", {3, 1, 16}, 8, 8}, LayoutCase{"rgb565", k565, 4, 12},
                      LayoutCase{"rgb24_641", {641, 2, 24}, 1924, 3848},
                      LayoutCase{"rgb24_1_topdown", {1, -1, 24}, 4, 4},
                      LayoutCase{"rgb32_640x480_topdown", {640, -480, 32}, 2560, 1228800},
                      LayoutCase{"rgb32_640x480", {640, 480, 32}, 2560, 1228800},
                      LayoutCase{"rgbx_bitfields", kRgbx, 12, 24}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  void (*edit)(BITMAPINFOHEADER& h, std::uint8_t* table);
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class PlatformGdiDibSectionRefused : public PlatformGdiDibSection, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PlatformGdiDibSectionRefused, GivesNoHandleAndNoMemory) {
  BitmapInfoBlock block(DibFormat{16, 16, 32});
  GetParam().edit(block.Header(), block.Table());
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(0, block.Info(), DIB_RGB_COLORS, &bits, 0, 0), 0u);
  EXPECT_EQ(bits, nullptr);
}

void SetMasks(std::uint8_t* table, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  std::uint32_t m[3] = {r, g, b};
  std::memcpy(table, m, sizeof m);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, PlatformGdiDibSectionRefused,
    ::testing::Values(
        RefusedCase{"size_0", [](auto& h, auto*) { h.biSize = 0; }},
        RefusedCase{"core_header_size", [](auto& h, auto*) { h.biSize = 12; }},
        RefusedCase{"size_41", [](auto& h, auto*) { h.biSize = 41; }},
        RefusedCase{"size_max", [](auto& h, auto*) { h.biSize = 0xFFFFFFFF; }},
        RefusedCase{"width_0", [](auto& h, auto*) { h.biWidth = 0; }},
        RefusedCase{"width_negative", [](auto& h, auto*) { h.biWidth = -5; }},
        RefusedCase{"width_max", [](auto& h, auto*) { h.biWidth = INT_MAX; }},
        RefusedCase{"height_0", [](auto& h, auto*) { h.biHeight = 0; }},
        RefusedCase{"height_min", [](auto& h, auto*) { h.biHeight = INT_MIN; }},
        RefusedCase{"height_max", [](auto& h, auto*) { h.biHeight = INT_MAX; }},
        RefusedCase{"both_max_topdown", [](auto& h, auto*) { h.biWidth = INT_MAX; h.biHeight = -INT_MAX; }},
        RefusedCase{"just_over_1GiB", [](auto& h, auto*) { h.biWidth = 16384; h.biHeight = 16385; }},
        RefusedCase{"one_row_over_1GiB", [](auto& h, auto*) { h.biWidth = (1 << 28) + 1; h.biHeight = 1; }},
        RefusedCase{"planes_0", [](auto& h, auto*) { h.biPlanes = 0; }},
        RefusedCase{"planes_2", [](auto& h, auto*) { h.biPlanes = 2; }},
        RefusedCase{"bits_0", [](auto& h, auto*) { h.biBitCount = 0; }},
        RefusedCase{"bits_2", [](auto& h, auto*) { h.biBitCount = 2; }},
        RefusedCase{"bits_64", [](auto& h, auto*) { h.biBitCount = 64; }},
        RefusedCase{"rle8", [](auto& h, auto*) { h.biBitCount = 8; h.biCompression = BI_RLE8; }},
        RefusedCase{"jpeg", [](auto& h, auto*) { h.biCompression = BI_JPEG; }},
        RefusedCase{"compression_99", [](auto& h, auto*) { h.biCompression = 99; }},
        RefusedCase{"bitfields_at_24",
                    [](auto& h, auto* t) { h.biBitCount = 24; h.biCompression = BI_BITFIELDS; SetMasks(t, 0xFF0000, 0xFF00, 0xFF); }},
        RefusedCase{"bitfields_zero_mask",
                    [](auto& h, auto* t) { h.biCompression = BI_BITFIELDS; SetMasks(t, 0xFF0000, 0, 0xFF); }},
        RefusedCase{"bitfields_split_mask",
                    [](auto& h, auto* t) { h.biCompression = BI_BITFIELDS; SetMasks(t, 0xF0F000, 0xFF00, 0xFF); }},
        RefusedCase{"bitfields_overlap",
                    [](auto& h, auto* t) { h.biCompression = BI_BITFIELDS; SetMasks(t, 0xFFFF00, 0xFF00, 0xFF); }},
        RefusedCase{"bitfields_past_16_bits", [](auto& h, auto* t) {
                      h.biBitCount = 16; h.biCompression = BI_BITFIELDS; SetMasks(t, 0x1F0000, 0x07E0, 0x1F); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformGdiDibSection, RefusesMissingInfoFileMappingsAndUnknownUsage) {
  BitmapInfoBlock block(DibFormat{4, 4, 32});
  void* bits = nullptr;
  EXPECT_EQ(CreateDIBSection(0, nullptr, DIB_RGB_COLORS, &bits, 0, 0), 0u);
  EXPECT_EQ(CreateDIBSection(0, block.Info(), DIB_RGB_COLORS, &bits, 0x10001, 0), 0u);
  EXPECT_EQ(CreateDIBSection(0, block.Info(), 2, &bits, 0, 0), 0u);
  // Palette indexes need a device context whose palette they index.
  EXPECT_EQ(CreateDIBSection(0, block.Info(), DIB_PAL_COLORS, &bits, 0, 0), 0u);
  EXPECT_EQ(bits, nullptr);
}

TEST_F(PlatformGdiDibSection, LongerHeadersAreAcceptedAndTheirTableFollowsThem) {
  // A 108-byte header: the masks inside it, the color table after it.
  std::vector<std::uint8_t> info(108 + 4 * 2, 0);
  BITMAPINFOHEADER h{108, 2, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
  std::memcpy(info.data(), &h, sizeof h);
  RGBQUAD table[2] = {Quad(0x102030), Quad(0xA0B0C0)};
  std::memcpy(info.data() + 108, table, sizeof table);
  void* bits = nullptr;
  HBITMAP hbm = CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, 0, 0);
  ASSERT_NE(hbm, 0u);
  static_cast<std::uint8_t*>(bits)[1] = 1;
  std::uint32_t row[2];
  gdi::GetBitmapSurface(hbm)->ConvertRow(0, row);
  EXPECT_EQ(row[0], 0xFF102030u);
  EXPECT_EQ(row[1], 0xFFA0B0C0u);
  EXPECT_EQ(DeleteObject(hbm), 1);
}

TEST_F(PlatformGdiDibSection, PaletteIndexesResolveThroughTheDefaultPalette) {
  HDC dc = CreateCompatibleDC(0);
  ASSERT_NE(dc, 0u);
  BitmapInfoBlock block(DibFormat{4, -1, 8, BI_RGB, {}, {Quad(0), Quad(0), Quad(0), Quad(0)}});
  const std::uint16_t indexes[4] = {13, 19, 9, 500};  // red, white, sky blue, past the palette
  std::memcpy(block.Table(), indexes, sizeof indexes);
  void* bits = nullptr;
  HBITMAP hbm = CreateDIBSection(dc, block.Info(), DIB_PAL_COLORS, &bits, 0, 0);
  ASSERT_NE(hbm, 0u);
  auto* px = static_cast<std::uint8_t*>(bits);
  for (int i = 0; i < 4; ++i) px[i] = static_cast<std::uint8_t>(i);
  std::uint32_t row[4];
  gdi::GetBitmapSurface(hbm)->ConvertRow(0, row);
  EXPECT_EQ(row[0], 0xFFFF0000u);
  EXPECT_EQ(row[1], 0xFFFFFFFFu);
  EXPECT_EQ(row[2], 0xFFA6CAF0u);
  EXPECT_EQ(row[3], 0xFF000000u);
  EXPECT_EQ(DeleteObject(hbm), 1);
  EXPECT_EQ(DeleteDC(dc), 1);
}

TEST_F(PlatformGdiDibSection, DeepBitmapsIgnoreTheirColorTableEvenWithPaletteUsage) {
  // A frame with a 256-entry table and DIB_PAL_COLORS, as a camera may hand one over.
  HDC dc = CreateCompatibleDC(0);
  DibFormat format{8, 8, 32};
  format.colors.assign(256, Quad(0x123456));
  BitmapInfoBlock block(format);
  void* bits = nullptr;
  HBITMAP hbm = CreateDIBSection(dc, block.Info(), DIB_PAL_COLORS, &bits, 0, 0);
  ASSERT_NE(hbm, 0u);
  EXPECT_TRUE(gdi::GetBitmapSurface(hbm)->Colors().empty());
  EXPECT_EQ(DeleteObject(hbm), 1);
  EXPECT_EQ(DeleteDC(dc), 1);
}

struct RowCase {
  const char* name;
  DibFormat format;
  std::vector<std::uint8_t> row;
  std::vector<std::uint32_t> expected;
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class PlatformGdiConvertRow : public PlatformGdiDibSection, public ::testing::WithParamInterface<RowCase> {};

TEST_P(PlatformGdiConvertRow, GivesOpaqueXrgb) {
  const RowCase& c = GetParam();
  auto s = MakeSection(c.format);
  ASSERT_NE(s.handle, 0u);
  std::memcpy(s.Row(0), c.row.data(), c.row.size());
  std::vector<std::uint32_t> out(c.expected.size());
  gdi::GetBitmapSurface(s.handle)->ConvertRow(0, out.data());
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], c.expected[i]) << std::hex << "pixel " << i;
  EXPECT_EQ(DeleteObject(s.handle), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PlatformGdiConvertRow,
    ::testing::Values(
        RowCase{"mono", {11, 1, 1, BI_RGB, {}, {Quad(0x000000), Quad(0xFFFFFF)}}, {0xA0, 0x20},
                {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                 0xFF000000, 0xFF000000, 0xFF000000, 0xFFFFFFFF}},
        RowCase{"nibbles_past_table", {4, 1, 4, BI_RGB, {}, {Quad(0x112233), Quad(0x445566)}}, {0x10, 0x0F},
                {0xFF445566, 0xFF112233, 0xFF112233, 0xFF000000}},
        RowCase{"bytes_past_table", {2, 1, 8, BI_RGB, {}, {Quad(0x112233)}}, {0x00, 0x07},
                {0xFF112233, 0xFF000000}},
        RowCase{"rgb555", {3, 1, 16}, {0x00, 0x7C, 0xE0, 0x03, 0x10, 0x00},
                {0xFFFF0000, 0xFF00FF00, 0xFF000084}},
        RowCase{"rgb565", {3, 1, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {}}, {0x00, 0xF8, 0xE0, 0x07, 0x21, 0x00},
                {0xFFFF0000, 0xFF00FF00, 0xFF000408}},
        RowCase{"bgr24", {2, 1, 24}, {0x33, 0x22, 0x11, 0xCC, 0xBB, 0xAA}, {0xFF112233, 0xFFAABBCC}},
        RowCase{"bgrx32_alpha_ignored", {1, 1, 32}, {0x33, 0x22, 0x11, 0x80}, {0xFF112233}},
        RowCase{"rgbx32", {1, 1, 32, BI_BITFIELDS, {0xFF, 0xFF00, 0xFF0000}, {}}, {0x11, 0x22, 0x33, 0x00},
                {0xFF112233}},
        RowCase{"ten_bit_32", {1, 1, 32, BI_BITFIELDS, {0x3FF00000, 0x000FFC00, 0x000003FF}, {}},
                {0xFF, 0x03, 0xF0, 0x3F}, {0xFFFF00FF}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformGdiDibSection, RowsCountFromTheTopWhateverTheMemoryOrder) {
  for (std::int32_t height : {3, -3}) {
    auto s = MakeSection(DibFormat{1, height, 32});
    ASSERT_NE(s.handle, 0u);
    std::uint32_t first = 0x00AA0000, last = 0x000000BB;
    std::memcpy(s.bits, &first, 4);                    // first row in memory
    std::memcpy(s.bits + 2 * s.Stride(), &last, 4);    // last row in memory
    auto surface = gdi::GetBitmapSurface(s.handle);
    std::uint32_t top, bottom;
    surface->ConvertRow(0, &top);
    surface->ConvertRow(2, &bottom);
    EXPECT_EQ(top, height < 0 ? 0xFFAA0000u : 0xFF0000BBu) << "height " << height;
    EXPECT_EQ(bottom, height < 0 ? 0xFF0000BBu : 0xFFAA0000u) << "height " << height;
    EXPECT_EQ(DeleteObject(s.handle), 1);
  }
}

// A block of pixels already written, header first as in a packed DIB: a 3x2 32-bit frame.
struct WrittenBlock {
  static constexpr std::size_t kPixelOffset = sizeof(BITMAPINFOHEADER);
  static constexpr std::size_t kBytes = kPixelOffset + 3 * 2 * 4 + 8;  // 8 bytes to spare after the pixels
  WrittenBlock() : memory(UniqueMalloc<std::uint8_t>::Adopt(static_cast<std::uint8_t*>(std::malloc(kBytes)))) {
    BitmapInfoBlock info(DibFormat{3, 2, 32});
    std::memcpy(memory.get(), info.Info(), sizeof(BITMAPINFOHEADER));
    for (std::size_t i = kPixelOffset; i < kBytes; ++i) memory.get()[i] = static_cast<std::uint8_t>(i);
  }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(memory.get()); }
  UniqueMalloc<std::uint8_t> memory;
};

TEST_F(PlatformGdiDibSection, SectionFromABlockTakesItsPixelsWhereTheyLie) {
  WrittenBlock block;
  std::uint8_t* const start = block.memory.get();
  void* bits = nullptr;
  HBITMAP h = CreateDIBSectionFromBlock(0, block.Info(), DIB_RGB_COLORS, &block.memory, WrittenBlock::kBytes,
                                        WrittenBlock::kPixelOffset, &bits);
  ASSERT_NE(h, 0u);
  EXPECT_FALSE(block.memory) << "the section owns the block now";
  EXPECT_EQ(bits, start + WrittenBlock::kPixelOffset) << "no copy";
  DIBSECTION ds{};
  ASSERT_EQ(GetObject(h, sizeof ds, &ds), static_cast<std::int32_t>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biSizeImage, 24u);
  auto surface = gdi::GetBitmapSurface(h);
  ASSERT_TRUE(surface);
  for (std::size_t i = 0; i < 24; ++i)
    ASSERT_EQ(surface->Bits()[i], static_cast<std::uint8_t>(WrittenBlock::kPixelOffset + i)) << "not zeroed: byte " << i;
  surface.reset();
  EXPECT_EQ(DeleteObject(h), 1);  // the sanitizer build sees the block freed once, here
}

TEST_F(PlatformGdiDibSection, SectionFromABlockLeavesTheBlockWhenRefused) {
  struct Case {
    const char* name;
    std::size_t blockBytes, pixelOffset;
    bool badHeader;
  };
  const Case cases[] = {
      {"pixels past the block", WrittenBlock::kPixelOffset + 23, WrittenBlock::kPixelOffset, false},
      {"offset past the block", WrittenBlock::kBytes, WrittenBlock::kBytes + 4, false},
      {"offset not of whole words", WrittenBlock::kBytes, WrittenBlock::kPixelOffset + 2, false},
      {"no bitmap in the header", WrittenBlock::kBytes, WrittenBlock::kPixelOffset, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WrittenBlock block;
    std::uint8_t* const start = block.memory.get();
    if (c.badHeader) reinterpret_cast<BITMAPINFOHEADER*>(start)->biPlanes = 2;
    void* bits = &block;
    EXPECT_EQ(CreateDIBSectionFromBlock(0, block.Info(), DIB_RGB_COLORS, &block.memory, c.blockBytes, c.pixelOffset, &bits),
              0u);
    EXPECT_EQ(block.memory.get(), start) << "still the caller's";
    EXPECT_EQ(bits, nullptr);
  }
  // Palette indexes without a device context to index through.
  WrittenBlock block;
  std::uint8_t* const start = block.memory.get();
  EXPECT_EQ(CreateDIBSectionFromBlock(0, block.Info(), DIB_PAL_COLORS, &block.memory, WrittenBlock::kBytes,
                                      WrittenBlock::kPixelOffset, nullptr),
            0u);
  EXPECT_EQ(block.memory.get(), start);
}

}  // namespace
}  // namespace tessoma
