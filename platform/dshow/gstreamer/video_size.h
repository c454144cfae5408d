// A video frame's or a window's size in pixels.
#pragma once

namespace tessoma::dshow {

struct VideoSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const VideoSize&, const VideoSize&) = default;
};

}  // namespace tessoma::dshow
