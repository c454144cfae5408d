/*
 * Builds a dated .jpg path and counts up until the name is free; it creates no file.
 */
#include "snapshot/SnapshotPath.h"

#include <filesystem>

#include "platform/com.h"

namespace tessoma {

namespace {
bool FileExists(const std::u16string& path) {
  // With an error code passed in, a failed lookup does not throw and reads as a free name.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(ToUtf8(path)), ec);
}
}  // namespace

std::u16string SnapshotPath(const std::u16string& folder, const DateTime& when) {
  const std::u16string stem = folder + u"/" + Format(when, u"yyyymmdd_hhmmss");
  std::u16string path = stem + u".jpg";
  for (int n = 2; FileExists(path); ++n) path = stem + u"_" + FromUtf8(std::to_string(n)) + u".jpg";
  return path;
}

}  // namespace tessoma
