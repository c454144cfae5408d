// The control folder lets a test harness fake what a real webcam does to a program:
// vanish, be held by another program, come up in a chosen size and format, or take a
// moment to settle its exposure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessoma::vcam {

inline constexpr const char* kDeviceName = "Tessoma Virtual Camera";

struct FrameSize {
  int width;
  int height;
  bool operator==(const FrameSize&) const = default;
};

// Sizes the camera offers, in the order it lists them; every format comes in each.
inline constexpr FrameSize kFrameSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};
inline constexpr FrameSize kDefaultSize = kFrameSizes[0];

// Frame rates offered at every size, the first the one a source comes up in.
inline constexpr int kFrameRates[] = {30, 15, 5};
inline constexpr int kFramesPerSecond = kFrameRates[0];

enum class Format { YUY2, I420, BGRx, MJPG };

// Formats in a webcam's order of preference, with the tokens the mode file names them by.
inline constexpr struct {
  Format format;
  const char* token;
} kFormats[] = {{Format::YUY2, "YUY2"}, {Format::I420, "I420"}, {Format::BGRx, "BGRx"}, {Format::MJPG, "MJPG"}};

struct Mode {
  FrameSize size = kDefaultSize;
  std::optional<Format> format;  // none: downstream chooses, in the order above
  bool operator==(const Mode&) const = default;
};

// $TESSOMA_VCAM_STATE_DIR, else /tmp/tessoma-vcam-<uid>. Read on every call so a
// process can point each of its tests at a folder of its own.
std::string state_dir();

bool is_unplugged();
bool is_busy();
bool is_warming_up();

// From the `mode` file: "WIDTHxHEIGHT" with an optional format token after blanks.
// The default Mode when missing, malformed or not offered.
Mode current_mode();
Mode parse_mode(std::string_view text);

}  // namespace tessoma::vcam
