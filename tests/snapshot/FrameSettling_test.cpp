// When a picture counts as settled: brightness and sharpness measured on a Long DIB, and the
// detector over the last frames.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "snapshot/FrameSettling.h"

namespace tessoma {
namespace {

// A 32-bit DIB of w x h whose pixel (x, y) is grey level value(x, y).
std::vector<std::int32_t> GreyDib(int w, int h, const std::function<int(int, int)>& value) {
  std::vector<std::int32_t> dib(10 + static_cast<std::size_t>(w) * h);
  const std::int32_t header[3] = {40, w, h};
  std::memcpy(dib.data(), header, sizeof header);
  const std::uint16_t planesAndBits[2] = {1, 32};
  std::memcpy(reinterpret_cast<std::uint8_t*>(dib.data()) + 12, planesAndBits, sizeof planesAndBits);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t g = static_cast<std::uint32_t>(value(x, y));
      dib[10 + static_cast<std::size_t>(y) * w + x] = static_cast<std::int32_t>(g | (g << 8) | (g << 16));
    }
  return dib;
}

// Vertical bars 8 pixels wide, dark and light, scaled by gain.
std::vector<std::int32_t> Bars(double gain, int phase = 0) {
  return GreyDib(320, 48, [&](int x, int) { return static_cast<int>(gain * (((x + phase) / 8) % 2 ? 200 : 40)); });
}

TEST(FrameSettling, MeasuresBrightnessAndSharpnessIndependentOfLight) {
  const FrameMeasure full = MeasureFrame(Bars(1.0)), dim = MeasureFrame(Bars(0.25));
  EXPECT_NEAR(full.brightness, 120, 3);
  EXPECT_NEAR(dim.brightness, 30, 1);
  EXPECT_GT(full.sharpness, 0.1);
  EXPECT_NEAR(dim.sharpness, full.sharpness, 0.05 * full.sharpness) << "sharpness is per unit of brightness";
  const FrameMeasure flat = MeasureFrame(GreyDib(64, 48, [](int, int) { return 120; }));
  EXPECT_NEAR(flat.brightness, 120, 1);
  EXPECT_EQ(flat.sharpness, 0);
}

TEST(FrameSettling, AMalformedDibMeasuresAsNothing) {
  EXPECT_EQ(MeasureFrame({}).brightness, 0);
  std::vector<std::int32_t> shortDib = Bars(1.0);
  shortDib.resize(shortDib.size() / 2);  // fewer rows than the header says
  EXPECT_EQ(MeasureFrame(shortDib).brightness, 0);
  std::vector<std::int32_t> wrongDepth = Bars(1.0);
  reinterpret_cast<std::uint16_t*>(wrongDepth.data())[7] = 24;
  EXPECT_EQ(MeasureFrame(wrongDepth).brightness, 0);
}

TEST(FrameSettling, ASteadyPictureSettlesWithItsFourthFrameAMovingOneToo) {
  SettleDetector detector;
  for (int frame = 1; frame <= 3; ++frame) EXPECT_FALSE(detector.Add(MeasureFrame(Bars(1.0, frame)))) << frame;
  EXPECT_TRUE(detector.Add(MeasureFrame(Bars(1.0, 4))));
  EXPECT_EQ(detector.FramesSeen(), 4u);
}

TEST(FrameSettling, BrighteningKeepsItWaitingUntilTheLightHoldsStill) {
  SettleDetector detector;
  // An exposure ramp as a webcam's: 8% of the light, up to full over 30 frames, then steady.
  int settledAt = 0;
  for (int frame = 0; frame < 60 && !settledAt; ++frame) {
    const double t = std::min(1.0, frame / 30.0);
    const double gain = 0.08 + 0.92 * t * t * (3 - 2 * t);
    if (detector.Add(MeasureFrame(Bars(gain, frame)))) settledAt = frame;
  }
  EXPECT_GE(settledAt, 27);
  EXPECT_LE(settledAt, 34);
}

TEST(FrameSettling, FocusStillChangingKeepsItWaiting) {
  SettleDetector detector;
  // The light holds, the picture sharpens: bars blurred into a ramp of shrinking width.
  for (int blur = 8; blur >= 2; blur -= 2) {
    const auto dib = GreyDib(64, 48, [&](int x, int) {
      const int inBar = x % 16;
      return inBar < blur ? 40 + 160 * inBar / blur : (inBar < 8 ? 200 : 40);
    });
    EXPECT_FALSE(detector.Add(MeasureFrame(dib))) << blur;
  }
}

TEST(FrameSettling, NoiseOfABlackPictureIsNoChangeOfLight) {
  SettleDetector detector;
  // A covered lens: a few pixels a level or two up, others each frame.
  for (int frame = 0; frame < 3; ++frame)
    EXPECT_FALSE(detector.Add(MeasureFrame(GreyDib(160, 120, [&](int x, int y) {
      return (x == 2 * frame && y % 40 == 0) ? 2 : 0;
    }))));
  EXPECT_TRUE(detector.Add(MeasureFrame(GreyDib(160, 120, [](int, int) { return 0; }))));
}

}  // namespace
}  // namespace tessoma
