// The control folder lets a test harness fake what a real webcam does to a program:
// vanish, be held by another program, or come up in a chosen size.
#pragma once

#include <string>
#include <string_view>

namespace tessoma::vcam {

inline constexpr const char* kDeviceName = "Tessoma Virtual Camera";

struct FrameSize {
  int width;
  int height;
  bool operator==(const FrameSize&) const = default;
};

// Sizes the camera offers, in the order it lists them.
inline constexpr FrameSize kFrameSizes[] = {{640, 480}, {1280, 720}, {1920, 1080}};
inline constexpr FrameSize kDefaultMode = kFrameSizes[0];
inline constexpr int kFramesPerSecond = 30;

// $TESSOMA_VCAM_STATE_DIR, else /tmp/tessoma-vcam-<uid>. Read on every call so a
// process can point each of its tests at a folder of its own.
std::string state_dir();

bool is_unplugged();
bool is_busy();

// Size from the `mode` file; kDefaultMode when missing, malformed or not offered.
FrameSize current_mode();
FrameSize parse_mode(std::string_view text);

}  // namespace tessoma::vcam
