// The pixel memory and format of one DIB section, as its header described it. The format
// is fixed at creation; the pixels are written by the bitmap's owner through Bits(). Any
// thread; readers hold it by shared_ptr so a concurrent DeleteObject cannot free it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/gdi/types.h"
#include "platform/handle/posix.h"

namespace tessoma::gdi {

class DibSurface final {
 public:
  // A surface for the header and color table at pbmi, or null when they describe no
  // bitmap this service makes (see CreateDIBSection) or the memory is not there.
  // DIB_PAL_COLORS tables are resolved through the default palette here, once.
  [[nodiscard]] static std::unique_ptr<DibSurface> Create(const BITMAPINFO* pbmi, std::uint32_t usage);
  // The same surface over pixels that are already written: it takes *block (blockBytes long,
  // the pixels at pixelOffset, a multiple of 4) instead of new memory. Null, *block left with
  // the caller, when Create would give none or the pixels do not fit in the block.
  [[nodiscard]] static std::unique_ptr<DibSurface> Adopt(const BITMAPINFO* pbmi, std::uint32_t usage,
                                                         UniqueMalloc<std::uint8_t>* block, std::size_t blockBytes,
                                                         std::size_t pixelOffset);
  // The stock 1x1 monochrome bitmap.
  [[nodiscard]] static std::unique_ptr<DibSurface> CreateMonochrome1x1();

  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  std::int32_t Width() const { return header_.biWidth; }
  std::int32_t Height() const { return height_; }  // always positive
  std::uint16_t BitCount() const { return header_.biBitCount; }
  bool TopDown() const { return header_.biHeight < 0; }
  std::uint32_t Compression() const { return header_.biCompression; }
  // Red, green and blue masks of 16- and 32-bit pixels (the defaults for BI_RGB).
  const std::array<std::uint32_t, 3>& Masks() const { return masks_; }
  // Resolved color table of depths up to 8; entries past its end read as black.
  std::span<const RGBQUAD> Colors() const { return {colors_.data(), colorCount_}; }
  std::size_t Stride() const { return stride_; }
  std::size_t SizeImage() const { return sizeImage_; }
  // The header as the caller gave it, with biSizeImage and biClrUsed made real.
  const BITMAPINFOHEADER& Header() const { return header_; }

  std::uint8_t* Bits() { return bits_; }
  const std::uint8_t* Bits() const { return bits_; }
  // Row y counted from the top of the picture, whatever the memory order.
  const std::uint8_t* Row(std::int32_t y) const {
    std::size_t memoryRow = TopDown() ? static_cast<std::size_t>(y) : static_cast<std::size_t>(height_ - 1 - y);
    return bits_ + memoryRow * stride_;
  }
  // The block an adopted surface took, given back; the surface has no pixels after it. Only
  // for a surface no one else holds.
  UniqueMalloc<std::uint8_t> TakeBlock() {
    bits_ = nullptr;
    return std::move(block_);
  }
  // Row y (from the top) as 0xFFRRGGBB pixels; out holds Width() entries.
  void ConvertRow(std::int32_t y, std::uint32_t* out) const;

 private:
  DibSurface() = default;
  // The format the header describes, without pixel memory.
  static std::unique_ptr<DibSurface> Describe(const BITMAPINFO* pbmi, std::uint32_t usage);

  BITMAPINFOHEADER header_{};
  std::int32_t height_ = 0;
  std::array<std::uint32_t, 3> masks_{};
  std::array<RGBQUAD, 256> colors_{};
  std::size_t colorCount_ = 0;
  std::size_t stride_ = 0;
  std::size_t sizeImage_ = 0;
  UniqueMalloc<std::uint8_t> block_;  // the pixel memory, owned
  std::uint8_t* bits_ = nullptr;      // where the pixels start in it
};

// The 20 entries of the default palette, which DIB_PAL_COLORS indexes resolve through.
std::span<const RGBQUAD> DefaultPalette();

}  // namespace tessoma::gdi
