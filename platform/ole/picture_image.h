// The pixels of a picture object, as the UI service draws them. Caller's thread.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/com/unknown.h"

namespace tessoma {

struct PictureImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;  // top-down rows, 0xAARRGGBB with alpha 0xFF
};

// False when the object is no bitmap picture or its bitmap cannot be read.
[[nodiscard]] bool GetPictureImage(IUnknown* picture, PictureImage* out);

}  // namespace tessoma
