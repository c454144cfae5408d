// Encodes a memory bitmap as a baseline JFIF JPEG with 4:2:0 chroma, in memory, through
// TurboJPEG. Any thread.
#pragma once
#include "platform/gdiplus/memory_bitmap.h"
#include "platform/gdiplus/turbojpeg_handle.h"
#include "platform/gdiplus/types.h"

namespace tessoma::gdiplus {

// JPEG's limit on either side.
inline constexpr std::int32_t kMaxJpegSide = 65500;

// quality 0..100 on the IJG scale; 0 encodes as 1, the coarsest tables. Reads the pixels
// where they lie, in their own row order. ValueOverflow for a side past kMaxJpegSide,
// OutOfMemory or GenericError when TurboJPEG fails.
GpStatus EncodeJpeg(const MemoryBitmap& bitmap, int quality, TjBuffer* out, unsigned long* size);

}  // namespace tessoma::gdiplus
