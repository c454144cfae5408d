// The current local date and time and its formatting. Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tessoma {

struct DateTime {
  std::int32_t Year = 1899;
  std::int32_t Month = 12;  // 1..12
  std::int32_t Day = 30;    // 1..31
  std::int32_t Hour = 0;    // 0..23
  std::int32_t Minute = 0;
  std::int32_t Second = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// The local date and time to the second.
[[nodiscard]] DateTime Now();

// Formats with the date and time codes of the classic Format function:
//   yyyy four-digit year, yy two-digit year, y day of the year, m / mm month (1 / 01),
//   d / dd day, h / hh hour on the 24-hour clock, n / nn minute, s / ss second.
// Codes are read without regard to case; other runs of these letters stand as written.
// An m or mm right after an hour code, or right before a second code, is the minute, so
// "yyyymmdd_hhmmss" gives 20150320_143005. A backslash takes the next character literally,
// text in double quotes is literal, and every other character stands for itself.
[[nodiscard]] std::u16string Format(const DateTime& value, std::u16string_view pattern);

}  // namespace tessoma
