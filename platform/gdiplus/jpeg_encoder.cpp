#include "platform/gdiplus/jpeg_encoder.h"

#include <algorithm>
#include <climits>

namespace tessoma::gdiplus {
namespace {

int PixelFormatOf(MemoryBitmap::Layout layout) {
  switch (layout) {
    case MemoryBitmap::Layout::Bgr24: return TJPF_BGR;
    case MemoryBitmap::Layout::Rgbx32: return TJPF_RGBX;
    case MemoryBitmap::Layout::Bgrx32: break;
  }
  return TJPF_BGRX;
}

}  // namespace

GpStatus EncodeJpeg(const MemoryBitmap& bitmap, int quality, TjBuffer* out, unsigned long* size) {
  if (bitmap.Width() > kMaxJpegSide || bitmap.Height() > kMaxJpegSide) return Gdiplus::ValueOverflow;
  if (bitmap.Pitch() > static_cast<std::size_t>(INT_MAX)) return Gdiplus::ValueOverflow;
  TjHandle compressor(tjInitCompress());
  if (!compressor) return Gdiplus::OutOfMemory;
  unsigned char* data = nullptr;
  unsigned long length = 0;
  int flags = bitmap.BottomUp() ? TJFLAG_BOTTOMUP : 0;
  int rc = tjCompress2(compressor.get(), bitmap.Pixels(), bitmap.Width(), static_cast<int>(bitmap.Pitch()),
                       bitmap.Height(), PixelFormatOf(bitmap.PixelLayout()), &data, &length, TJSAMP_420,
                       std::clamp(quality, 1, 100), flags);
  TjBuffer buffer(data);
  if (rc != 0) return Gdiplus::GenericError;
  *out = std::move(buffer);
  *size = length;
  return Gdiplus::Ok;
}

}  // namespace tessoma::gdiplus
