// Whether a camera's picture has settled after a start: its brightness and sharpness stay
// steady over a few frames, as they do once auto-exposure (and focus) have found their
// level. A webcam's first frames are dark or blurred for a number of frames that differs
// between cameras and light, so a one-shot snapshot waits for this instead of a fixed count.
// No window library; any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>

namespace tessoma {

struct FrameMeasure {
  double brightness = 0;  // mean luma, 0..255
  double sharpness = 0;   // mean luma step between neighbouring pixels, per unit of brightness
                          // (of at least 8, so a dark picture's noise stays small)
};

// Measures a frame held as a Long DIB (BITMAPINFOHEADER, then 32-bit BI_RGB rows), on every
// other pixel of every other row. An empty or malformed DIB measures as zero.
[[nodiscard]] FrameMeasure MeasureFrame(std::span<const std::int32_t> longDib);

class SettleDetector final {
 public:
  struct Limits {
    std::size_t frames = 4;          // the last this many frames...
    double brightnessSpread = 0.02;  // ...differ in brightness by at most this part of the brightest
    double sharpnessSpread = 0.10;   // ...and in sharpness by at most this part of the sharpest
  };
  SettleDetector() : SettleDetector(Limits{}) {}
  explicit SettleDetector(Limits limits) : limits_(limits) {}

  // Adds the next frame's measure; true when the picture has settled with it.
  bool Add(const FrameMeasure& measure);
  [[nodiscard]] std::size_t FramesSeen() const { return seen_; }

 private:
  Limits limits_;
  std::deque<FrameMeasure> recent_;
  std::size_t seen_ = 0;
};

}  // namespace tessoma
