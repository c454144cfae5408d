// Window handles, scale modes and message-box answers shared by the UI service's headers.
// Plain data; any thread.
#pragma once
#include <cstdint>

namespace tessoma {

// A native window id: an X window id under X11 (the same kind of value as OAHWND).
using HWND = std::intptr_t;
using BOOL = std::int32_t;

// Scale modes of forms and picture boxes. Twips are 1/1440 inch; a pixel is 15 twips, the
// screen being taken at 96 dots per inch whatever it reports.
inline constexpr std::int16_t vbUser = 0;
inline constexpr std::int16_t vbTwips = 1;
inline constexpr std::int16_t vbPoints = 2;
inline constexpr std::int16_t vbPixels = 3;
inline constexpr std::int16_t vbCharacters = 4;
inline constexpr std::int16_t vbInches = 5;
inline constexpr std::int16_t vbMillimeters = 6;
inline constexpr std::int16_t vbCentimeters = 7;
inline constexpr float kTwipsPerPixel = 15.0f;

// Answers of a message box.
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

// The error a property raises for a value it cannot take (a scale mode it does not know, a
// negative width).
inline constexpr std::int32_t kInvalidPropertyValue = 380;

}  // namespace tessoma
