// A GDI+ bitmap in memory: a copy of a GDI bitmap's pixels, kept in a layout the JPEG
// encoder reads as it is, or a view of them where they lie. Immutable once made (a view as
// long as its owner leaves the pixels alone); any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdi/dib_surface.h"
#include "platform/gdiplus/types.h"

namespace tessoma::gdiplus {

class MemoryBitmap final : public GpBitmap {
 public:
  // Byte order of one pixel in memory.
  enum class Layout { Bgr24, Bgrx32, Rgbx32 };

  // 24- and 32-bit bitmaps whose byte order the encoder reads are copied as they lie,
  // rows and padding in their own order; every other format becomes top-down Bgrx32.
  // Null when the memory for the copy is not there.
  [[nodiscard]] static std::unique_ptr<MemoryBitmap> CopyOf(const gdi::DibSurface& surface);
  // The surface's own pixels, kept alive, when the encoder reads their layout as it is;
  // otherwise a copy as above.
  [[nodiscard]] static std::unique_ptr<MemoryBitmap> ViewOf(std::shared_ptr<const gdi::DibSurface> surface);

  ~MemoryBitmap() = default;

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  Layout PixelLayout() const { return layout_; }
  std::size_t Pitch() const { return pitch_; }
  bool BottomUp() const { return bottomUp_; }
  const std::uint8_t* Pixels() const { return view_ ? view_->Bits() : pixels_.get(); }

 private:
  MemoryBitmap() = default;

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  Layout layout_ = Layout::Bgrx32;
  std::size_t pitch_ = 0;
  bool bottomUp_ = false;
  std::unique_ptr<std::uint8_t[]> pixels_;        // a copy's
  std::shared_ptr<const gdi::DibSurface> view_;  // a view's
};

}  // namespace tessoma::gdiplus
