/*
 * Turns a GDI surface into pixels the JPEG encoder can read. Both factories ask DirectLayout
 * first: ViewOf shares a surface that passes and hands the others to CopyOf, which copies a direct
 * layout whole and converts the rest row by row to 32 bits. Pitch and row order are recorded with
 * the pixels, so direct layouts are never flipped or repacked.
 */
#include "platform/gdiplus/memory_bitmap.h"

#include <bit>
#include <cstring>
#include <new>

#include "platform/gdi.h"
#include "platform/parallel/batch.h"

namespace tessoma::gdiplus {
namespace {

using Layout = MemoryBitmap::Layout;

// The layouts the encoder takes straight from a copy of the section.
bool DirectLayout(const gdi::DibSurface& s, Layout* layout) {
  if (s.BitCount() == 24) {
    *layout = Layout::Bgr24;
    return true;
  }
  if (s.BitCount() != 32) return false;
  const auto& m = s.Masks();
  // Masks are in red, green, blue order. Red at 0x00FF0000 is the third byte of a little-endian
  // word, so memory holds B, G, R, X.
  if (m[0] == 0x00FF0000 && m[1] == 0x0000FF00 && m[2] == 0x000000FF) {
    *layout = Layout::Bgrx32;
    return true;
  }
  if (m[0] == 0x000000FF && m[1] == 0x0000FF00 && m[2] == 0x00FF0000) {
    *layout = Layout::Rgbx32;
    return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<MemoryBitmap> MemoryBitmap::ViewOf(std::shared_ptr<const gdi::DibSurface> surface) {
  Layout layout;
  if (!surface || !DirectLayout(*surface, &layout)) return surface ? CopyOf(*surface) : nullptr;
  std::unique_ptr<MemoryBitmap> b(new MemoryBitmap);
  b->width_ = surface->Width();
  b->height_ = surface->Height();
  b->layout_ = layout;
  b->pitch_ = surface->Stride();
  b->bottomUp_ = !surface->TopDown();
  // Moved last, since the lines above still read through surface.
  b->view_ = std::move(surface);
  return b;
}

std::unique_ptr<MemoryBitmap> MemoryBitmap::CopyOf(const gdi::DibSurface& surface) {
  std::unique_ptr<MemoryBitmap> b(new MemoryBitmap);
  b->width_ = surface.Width();
  b->height_ = surface.Height();
  Layout layout;
  if (DirectLayout(surface, &layout)) {
    b->layout_ = layout;
    b->pitch_ = surface.Stride();
    b->bottomUp_ = !surface.TopDown();
    b->pixels_.reset(new (std::nothrow) std::uint8_t[surface.SizeImage()]);
    if (!b->pixels_) return nullptr;
    parallel::CopyFrame(b->pixels_.get(), surface.Bits(), surface.SizeImage());
    return b;
  }
  // A 1-bit bitmap at GDI's limit would need 32 times that here; refuse what GDI would.
  const auto w = static_cast<std::size_t>(b->width_), h = static_cast<std::size_t>(b->height_);
  // Each pixel will take 4 bytes, so the pixel count is held to a quarter of the byte limit: 1000
  // by 500 needs 2,000,000 bytes.
  if (w * h > kMaxDibSectionBytes / 4) return nullptr;
  b->layout_ = Layout::Bgrx32;
  b->pitch_ = w * 4;
  b->pixels_.reset(new (std::nothrow) std::uint8_t[b->pitch_ * h]);
  if (!b->pixels_) return nullptr;
  // 0xFFRRGGBB words lie in memory as B, G, R, X.
  static_assert(std::endian::native == std::endian::little);
  // bottomUp_ keeps its default of false, so row 0 has to be the top one.
  for (std::size_t y = 0; y < h; ++y)
    surface.ConvertRow(static_cast<std::int32_t>(y),
                       reinterpret_cast<std::uint32_t*>(b->pixels_.get() + y * b->pitch_));
  return b;
}

}  // namespace tessoma::gdiplus
