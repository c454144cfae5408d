// Identifier texts of the device categories and classes the discovery procedures use.
#pragma once

namespace tessoma {

inline constexpr char16_t kVideoInputDeviceCategory[] = u"{860BB310-5D01-11d0-BD3B-00A0C911CE86}";
// Its entries are the filter categories themselves.
inline constexpr char16_t kActiveMovieCategories[] = u"{DA4E3DA0-D07D-11d0-BD50-00A0C911CE86}";
inline constexpr char16_t kSystemDeviceEnumClsid[] = u"{62BE5D10-60EB-11d0-BD3B-00A0C911CE86}";
inline constexpr char16_t kCreateDevEnumIid[] = u"{29840822-5b84-11d0-bd3b-00a0c911ce86}";

}  // namespace tessoma
