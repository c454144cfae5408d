// Writes a whole file under a new name beside the target and renames it over the target,
// so readers see the old file or the new one and a failure leaves nothing behind.
// Any thread.
#pragma once
#include <cstddef>
#include <string>

namespace tessoma::gdiplus {

// 0, or the errno of the step that failed. A path naming a folder or a file we may not
// write fails with EISDIR or EACCES, as opening it for writing would.
[[nodiscard]] int ReplaceFile(const std::string& path, const void* data, std::size_t size);

}  // namespace tessoma::gdiplus
