/*
 * Turns a BITMAPINFO into a surface that holds pixel memory, and reads its rows back as opaque
 * 32-bit colors. Describe checks the header and works out the masks, color table and sizes; Create
 * and Adopt both start from its result and then attach the pixels, either new zeroed memory or a
 * block handed over by the caller. ConvertRow does no checks on the format itself: it relies on
 * the masks and color count that Describe accepted. A description that fails a check, or a failed
 * allocation, gives null rather than a partly filled surface.
 */
#include "platform/gdi/dib_surface.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

#include "platform/gdi.h"
#include "platform/parallel/batch.h"

namespace tessoma::gdi {
namespace {

// RGBQUAD stores blue first, so the arguments are swapped into place here and the table below can
// be written in red, green, blue order.
constexpr RGBQUAD Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return RGBQUAD{b, g, r, 0}; }

// The sixteen VGA colors with the four reserved system colors between them.
constexpr std::array<RGBQUAD, 20> kDefaultPalette = {
    Rgb(0x00, 0x00, 0x00), Rgb(0x80, 0x00, 0x00), Rgb(0x00, 0x80, 0x00), Rgb(0x80, 0x80, 0x00),
    Rgb(0x00, 0x00, 0x80), Rgb(0x80, 0x00, 0x80), Rgb(0x00, 0x80, 0x80), Rgb(0xC0, 0xC0, 0xC0),
    Rgb(0xC0, 0xDC, 0xC0), Rgb(0xA6, 0xCA, 0xF0), Rgb(0xFF, 0xFB, 0xF0), Rgb(0xA0, 0xA0, 0xA4),
    Rgb(0x80, 0x80, 0x80), Rgb(0xFF, 0x00, 0x00), Rgb(0x00, 0xFF, 0x00), Rgb(0xFF, 0xFF, 0x00),
    Rgb(0x00, 0x00, 0xFF), Rgb(0xFF, 0x00, 0xFF), Rgb(0x00, 0xFF, 0xFF), Rgb(0xFF, 0xFF, 0xFF),
};

// Header sizes of the header versions whose first 40 bytes are a BITMAPINFOHEADER.
constexpr bool KnownHeaderSize(std::uint32_t size) {
  // The 12-byte core header is refused because its width and height are 16-bit fields, so it can't
  // be read as a BITMAPINFOHEADER.
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

constexpr bool ValidMask(std::uint32_t mask, std::uint16_t bits) {
  if (mask == 0) return false;
  // The test for bits < 32 comes first because shifting a 32-bit value by 32 is undefined.
  if (bits < 32 && (mask >> bits) != 0) return false;
  // With the trailing zeros gone, a single run is 2^n - 1, which shares no bit with its successor:
  // 0x07E0 becomes 0x3F, and 0x3F & 0x40 is 0. A mask with a gap, such as 0x5, fails: 5 & 6 is 4.
  std::uint32_t shifted = mask >> std::countr_zero(mask);
  return (shifted & (shifted + 1)) == 0;  // one run of set bits
}

struct Channel {
  int shift;
  std::uint64_t max;
};

// Counting set bits gives the channel's width only because ValidMask has admitted a single run;
// 0x07E0 gives shift 5 and max 63.
Channel ChannelOf(std::uint32_t mask) {
  int bits = std::popcount(mask);
  return {std::countr_zero(mask), (std::uint64_t{1} << bits) - 1};
}

// Stretches a channel to 0..255, rounding to nearest: 16 of 31 gives (16 * 255 + 15) / 31 = 132.
// The product needs 64 bits for wide masks, and max is never 0 because empty masks are refused.
inline std::uint32_t Scale(std::uint32_t value, const Channel& c) {
  std::uint64_t v = (value >> c.shift) & c.max;
  return static_cast<std::uint32_t>((v * 255 + c.max / 2) / c.max);
}

inline std::uint32_t Xrgb(const RGBQUAD& q) {
  return 0xFF000000u | (std::uint32_t{q.rgbRed} << 16) | (std::uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
}

}  // namespace

std::span<const RGBQUAD> DefaultPalette() { return kDefaultPalette; }

// The caller must supply a readable header of at least 40 bytes, plus whatever masks and color
// table it announces; no length is passed in to check against. The result has no pixel memory yet.
std::unique_ptr<DibSurface> DibSurface::Describe(const BITMAPINFO* pbmi, std::uint32_t usage) {
  if (pbmi == nullptr || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return nullptr;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(pbmi);
  BITMAPINFOHEADER h;
  std::memcpy(&h, bytes, sizeof h);

  // INT_MIN is excluded because the negation below could not represent its positive value.
  if (!KnownHeaderSize(h.biSize) || h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == INT_MIN)
    return nullptr;
  const std::uint16_t bpp = h.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bpp == 16 || bpp == 32)))
    return nullptr;

  std::unique_ptr<DibSurface> s(new DibSurface);
  // Only height_ loses the sign; the header copy stored at the end keeps it, and with it the row
  // order.
  s->height_ = h.biHeight < 0 ? -h.biHeight : h.biHeight;

  // 64-bit arithmetic cannot overflow here: width < 2^31, bits <= 32, height < 2^31, and
  // the product is compared before anything depends on it.
  const std::uint64_t stride = ((static_cast<std::uint64_t>(h.biWidth) * bpp + 31) / 32) * 4;
  if (stride > kMaxDibSectionBytes) return nullptr;
  const std::uint64_t total = stride * static_cast<std::uint64_t>(s->height_);
  if (total > kMaxDibSectionBytes) return nullptr;

  // The masks sit right after the first 40 bytes: after a plain header, or inside a longer
  // one. A plain header's color table then follows them.
  std::size_t tableOffset = h.biSize;
  if (bpp == 16) s->masks_ = {0x7C00, 0x03E0, 0x001F};
  if (bpp == 32) s->masks_ = {0x00FF0000, 0x0000FF00, 0x000000FF};
  if (h.biCompression == BI_BITFIELDS) {
    std::memcpy(s->masks_.data(), bytes + 40, sizeof s->masks_);
    for (std::uint32_t m : s->masks_)
      if (!ValidMask(m, bpp)) return nullptr;
    // Overlapping masks are refused, so each pixel bit feeds at most one channel.
    if ((s->masks_[0] & s->masks_[1]) || (s->masks_[0] & s->masks_[2]) || (s->masks_[1] & s->masks_[2]))
      return nullptr;
    if (h.biSize == 40) tableOffset += sizeof s->masks_;
  }

  // Only palette depths have colors to look up; a table given to deeper bitmaps is a hint
  // for display and is not read.
  if (bpp <= 8) {
    const std::size_t full = std::size_t{1} << bpp;
    // A count above the depth's limit is cut down, so 300 colors at 8 bits become 256 and the copy
    // stays within colors_. A smaller count is kept, and ConvertRow paints indexes beyond it
    // black.
    s->colorCount_ = h.biClrUsed == 0 ? full : std::min<std::size_t>(h.biClrUsed, full);
    const std::uint8_t* table = bytes + tableOffset;
    for (std::size_t i = 0; i < s->colorCount_; ++i) {
      if (usage == DIB_RGB_COLORS) {
        std::memcpy(&s->colors_[i], table + 4 * i, 4);
      } else {
        std::uint16_t index;
        std::memcpy(&index, table + 2 * i, 2);
        // An index past the palette reads its first entry, black.
        s->colors_[i] = index < kDefaultPalette.size() ? kDefaultPalette[index] : kDefaultPalette[0];
      }
      s->colors_[i].rgbReserved = 0;
    }
  }

  s->stride_ = static_cast<std::size_t>(stride);
  s->sizeImage_ = static_cast<std::size_t>(total);
  s->header_ = h;
  // The caller's biSizeImage is replaced by the computed size, which fits 32 bits because of the
  // limit checked above.
  s->header_.biSizeImage = static_cast<std::uint32_t>(total);
  return s;
}

std::unique_ptr<DibSurface> DibSurface::Create(const BITMAPINFO* pbmi, std::uint32_t usage) {
  std::unique_ptr<DibSurface> s = Describe(pbmi, usage);
  if (!s) return nullptr;
  // Frame-sized blocks come from the heap's resident pages (see KeepFrameMemoryResident), where
  // calloc would clear them on this thread alone; they are cleared in parts on the workers.
  s->block_ = UniqueMalloc<std::uint8_t>::Adopt(
      static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(s->sizeImage_, 1))));
  if (!s->block_) return nullptr;
  s->bits_ = s->block_.get();
  parallel::ZeroFrame(s->bits_, s->sizeImage_);
  return s;
}

std::unique_ptr<DibSurface> DibSurface::Adopt(const BITMAPINFO* pbmi, std::uint32_t usage,
                                              UniqueMalloc<std::uint8_t>* block, std::size_t blockBytes,
                                              std::size_t pixelOffset) {
  // Refusing an offset beyond the block also keeps the subtraction below from wrapping around.
  // With 100 bytes and offset 40, 60 remain, enough for the 48 bytes of a 4x4 bitmap at 24 bits.
  if (!block || !*block || pixelOffset % 4 != 0 || pixelOffset > blockBytes) return nullptr;
  std::unique_ptr<DibSurface> s = Describe(pbmi, usage);
  if (!s || s->sizeImage_ > blockBytes - pixelOffset) return nullptr;
  // Ownership moves only after the last check, so every failure leaves the block with the caller.
  s->block_ = std::move(*block);
  s->bits_ = s->block_.get() + pixelOffset;
  return s;
}

// The two colors follow the 40-byte header directly, where Describe looks for the table. Index 0
// is black, so the zeroed pixel starts out black.
std::unique_ptr<DibSurface> DibSurface::CreateMonochrome1x1() {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{{40, 1, 1, 1, 1, BI_RGB, 0, 0, 0, 2, 2}, {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}}};
  return Create(reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

// Writes Width() pixels to out, each with its top byte set to 0xFF.
void DibSurface::ConvertRow(std::int32_t y, std::uint32_t* out) const {
  const std::uint8_t* row = Row(y);
  const std::int32_t w = Width();
  auto color = [&](std::size_t index) {
    return index < colorCount_ ? Xrgb(colors_[index]) : 0xFF000000u;
  };
  switch (BitCount()) {
    case 1:
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
      for (std::int32_t x = 0; x < w; ++x) out[x] = color((row[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case 4:
      // Even pixels sit in the high half of the byte, odd ones in the low half.
      for (std::int32_t x = 0; x < w; ++x) out[x] = color((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
      break;
    case 8:
      for (std::int32_t x = 0; x < w; ++x) out[x] = color(row[x]);
      break;
    case 24:
      for (std::int32_t x = 0; x < w; ++x, row += 3)
        out[x] = 0xFF000000u | (std::uint32_t{row[2]} << 16) | (std::uint32_t{row[1]} << 8) | row[0];
      break;
    case 16:
    case 32: {
      const Channel r = ChannelOf(masks_[0]), g = ChannelOf(masks_[1]), b = ChannelOf(masks_[2]);
      // These masks already match the output layout, so scaling would return each channel
      // unchanged and can be skipped.
      const bool plain = BitCount() == 32 && masks_[0] == 0x00FF0000 && masks_[1] == 0x0000FF00 && masks_[2] == 0xFF;
      for (std::int32_t x = 0; x < w; ++x) {
        std::uint32_t v;
        if (BitCount() == 16) {
          std::uint16_t v16;
          std::memcpy(&v16, row + 2 * x, 2);
          v = v16;
        } else {
          std::memcpy(&v, row + 4 * x, 4);
        }
        out[x] = plain ? (0xFF000000u | (v & 0x00FFFFFFu)) : (0xFF000000u | (Scale(v, r) << 16) | (Scale(v, g) << 8) | Scale(v, b));
      }
      break;
    }
  }
}

}  // namespace tessoma::gdi
