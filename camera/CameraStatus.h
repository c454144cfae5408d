// The camera object's status codes, as its Error field reports them.
#pragma once
#include <cstdint>

namespace tessoma::camera_status {

inline constexpr std::int16_t kOk = 0;
inline constexpr std::int16_t kNoGraph = 200;         // the camera was not started
inline constexpr std::int16_t kNotPaused = 300;       // the graph did not reach pause
inline constexpr std::int16_t kNotRunning = 400;      // the graph did not run again
inline constexpr std::int16_t kNoPicture = 600;       // the frame could not be made a picture

}  // namespace tessoma::camera_status
