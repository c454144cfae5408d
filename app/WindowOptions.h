// The window program's command line: which camera, at what size, and where photos go.
// Parsed before any window exists, so --help and --version work without a display.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessoma {

struct WindowOptions {
  bool Help = false;
  bool Version = false;
  // --device: a 0-based place in the camera list, or a camera's name (any letter case).
  std::optional<std::int32_t> DeviceIndex = std::nullopt;
  std::optional<std::u16string> DeviceName = std::nullopt;
  // --size WxH; 0 by 0 leaves the size to the camera.
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // --folder: where photos go instead of the program's folder, made absolute.
  std::optional<std::u16string> Folder = std::nullopt;
};

struct WindowOptionsResult {
  std::optional<WindowOptions> Options;  // empty when the arguments are wrong
  std::string Error;                     // then: one line saying what is wrong
};

// args are the program's arguments after its name, with --virtual-camera already taken out
// (TakeVirtualCameraOption). "--name value" and "--name=value" both work; "-h" is "--help".
// Anything else is wrong.
[[nodiscard]] WindowOptionsResult ParseWindowOptions(const std::vector<std::string>& args);

// The text of --help and of --version.
[[nodiscard]] std::string WindowUsage();
[[nodiscard]] std::string WindowVersion();

// Exit codes of the window program.
inline constexpr int kWindowExitOk = 0;
inline constexpr int kWindowExitFailed = 1;  // no display, or a camera size not offered
inline constexpr int kWindowExitUsage = 2;

}  // namespace tessoma
