// Builds BITMAPINFO blocks and DIB sections for tests, and writes pixels into a section in
// its own format. Test thread only.
#pragma once
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/gdi.h"

namespace tessoma::testing {

struct DibFormat {
  DibFormat(std::int32_t w = 1, std::int32_t h = 1, std::uint16_t bits = 32, std::uint32_t comp = BI_RGB,
          std::vector<std::uint32_t> m = {}, std::vector<RGBQUAD> table = {})
      : width(w), height(h), bitCount(bits), compression(comp), masks(std::move(m)), colors(std::move(table)) {}

  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: top-down
  std::uint16_t bitCount = 32;
  std::uint32_t compression = BI_RGB;
  std::vector<std::uint32_t> masks;  // written after the header for BI_BITFIELDS
  std::vector<RGBQUAD> colors;       // the color table; biClrUsed is its size
};

// The header, masks and table laid out as one BITMAPINFO block.
class BitmapInfoBlock {
 public:
  explicit BitmapInfoBlock(const DibFormat& format) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = format.width;
    h.biHeight = format.height;
    h.biPlanes = 1;
    h.biBitCount = format.bitCount;
    h.biCompression = format.compression;
    h.biClrUsed = static_cast<std::uint32_t>(format.colors.size());
    Append(&h, sizeof h);
    for (std::uint32_t m : format.masks) Append(&m, 4);
    for (const RGBQUAD& q : format.colors) Append(&q, 4);
    // Room for a full table, so a header asking for one never reads past the block.
    bytes_.resize(bytes_.size() + 256 * 4, 0);
  }
  BITMAPINFOHEADER& Header() { return *reinterpret_cast<BITMAPINFOHEADER*>(bytes_.data()); }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(bytes_.data()); }
  std::uint8_t* Table() { return bytes_.data() + sizeof(BITMAPINFOHEADER); }

 private:
  void Append(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  std::vector<std::uint8_t> bytes_;
};

struct Section {
  HBITMAP handle = 0;
  std::uint8_t* bits = nullptr;
  DibFormat format;

  std::size_t Stride() const { return ((static_cast<std::size_t>(format.width) * format.bitCount + 31) / 32) * 4; }
  std::int32_t Height() const { return format.height < 0 ? -format.height : format.height; }
  // Row y counted from the top of the picture.
  std::uint8_t* Row(std::int32_t y) const {
    std::int32_t memoryRow = format.height < 0 ? y : Height() - 1 - y;
    return bits + static_cast<std::size_t>(memoryRow) * Stride();
  }

  // Writes a color made of 0x00 and 0xFF channels, exact in every format: 16-bit formats
  // by their masks, palette formats by the index of that color in the table.
  void Put(std::int32_t x, std::int32_t y, std::uint32_t rgb) const {
    std::uint8_t* row = Row(y);
    const std::uint8_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    switch (format.bitCount) {
      case 8:
        for (std::size_t i = 0; i < format.colors.size(); ++i) {
          const RGBQUAD& q = format.colors[i];
          if (q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b) row[x] = static_cast<std::uint8_t>(i);
        }
        break;
      case 16: {
        std::uint32_t m[3] = {0x7C00, 0x03E0, 0x001F};
        if (format.compression == BI_BITFIELDS) std::memcpy(m, format.masks.data(), sizeof m);
        auto v = static_cast<std::uint16_t>((r ? m[0] : 0) | (g ? m[1] : 0) | (b ? m[2] : 0));
        std::memcpy(row + 2 * x, &v, 2);
        break;
      }
      case 24:
        row[3 * x] = b;
        row[3 * x + 1] = g;
        row[3 * x + 2] = r;
        break;
      case 32: {
        std::uint32_t m[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
        if (format.compression == BI_BITFIELDS) std::memcpy(m, format.masks.data(), sizeof m);
        std::uint32_t v = (r ? m[0] : 0) | (g ? m[1] : 0) | (b ? m[2] : 0);
        std::memcpy(row + 4 * x, &v, 4);
        break;
      }
    }
  }
};

// A DIB section made in the format with DIB_RGB_COLORS; handle 0 when refused.
inline Section MakeSection(const DibFormat& format, HDC hdc = 0) {
  BitmapInfoBlock block(format);
  Section s;
  s.format = format;
  void* bits = nullptr;
  s.handle = CreateDIBSection(hdc, block.Info(), DIB_RGB_COLORS, &bits, 0, 0);
  s.bits = static_cast<std::uint8_t*>(bits);
  return s;
}

constexpr RGBQUAD Quad(std::uint32_t rgb) {
  return RGBQUAD{static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
                 static_cast<std::uint8_t>((rgb >> 16) & 0xFF), 0};
}

}  // namespace tessoma::testing
