#include "snapshot/FrameSettling.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tessoma {

namespace {
// Below about 3% of full light, noise of a fraction of a level is no change of exposure, and
// a picture that soft has no focus to find.
constexpr double kDarkBrightness = 8.0;
constexpr double kSoftSharpness = 0.02;

// BITMAPINFOHEADER: biSize, biWidth, biHeight, then 16-bit biPlanes and biBitCount.
constexpr std::size_t kHeaderWords = 10;

// BT.601 weights in 1/256, on the DIB's B, G, R bytes.
inline int Luma(std::uint32_t bgrx) {
  const int b = bgrx & 0xFF, g = (bgrx >> 8) & 0xFF, r = (bgrx >> 16) & 0xFF;
  return (77 * r + 150 * g + 29 * b) >> 8;
}

// How far apart the values are, as a part of the largest; values below `floor` count as it,
// so a black picture's noise is no change.
template <typename Get>
double Spread(const std::deque<FrameMeasure>& recent, Get get, double floor) {
  double lo = get(recent.front()), hi = lo;
  for (const FrameMeasure& m : recent) {
    lo = std::min(lo, get(m));
    hi = std::max(hi, get(m));
  }
  return (hi - lo) / std::max(hi, floor);
}
}  // namespace

FrameMeasure MeasureFrame(std::span<const std::int32_t> longDib) {
  if (longDib.size() <= kHeaderWords) return {};
  std::int32_t width = 0, height = 0;
  std::uint16_t bitCount = 0;
  std::memcpy(&width, reinterpret_cast<const std::uint8_t*>(longDib.data()) + 4, 4);
  std::memcpy(&height, reinterpret_cast<const std::uint8_t*>(longDib.data()) + 8, 4);
  std::memcpy(&bitCount, reinterpret_cast<const std::uint8_t*>(longDib.data()) + 14, 2);
  height = std::abs(height);
  if (bitCount != 32 || width < 3 || height < 3) return {};
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  if ((longDib.size() - kHeaderWords) / w < h) return {};
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(longDib.data() + kHeaderWords);

  std::uint64_t lumaSum = 0, stepSum = 0, samples = 0;
  for (std::size_t y = 0; y + 2 < h; y += 2) {
    const std::uint32_t* row = pixels + y * w;
    const std::uint32_t* below = row + 2 * w;
    for (std::size_t x = 0; x + 2 < w; x += 2) {
      const int here = Luma(row[x]);
      lumaSum += static_cast<std::uint64_t>(here);
      stepSum += static_cast<std::uint64_t>(std::abs(here - Luma(row[x + 2])) + std::abs(here - Luma(below[x])));
      ++samples;
    }
  }
  FrameMeasure measure;
  measure.brightness = static_cast<double>(lumaSum) / static_cast<double>(samples);
  measure.sharpness = static_cast<double>(stepSum) / static_cast<double>(samples) /
                      std::max(measure.brightness, kDarkBrightness);
  return measure;
}

bool SettleDetector::Add(const FrameMeasure& measure) {
  ++seen_;
  recent_.push_back(measure);
  if (recent_.size() > limits_.frames) recent_.pop_front();
  if (recent_.size() < limits_.frames) return false;
  return Spread(recent_, [](const FrameMeasure& m) { return m.brightness; }, kDarkBrightness) <=
             limits_.brightnessSpread &&
         Spread(recent_, [](const FrameMeasure& m) { return m.sharpness; }, kSoftSharpness) <= limits_.sharpnessSpread;
}

}  // namespace tessoma
