/*
 * Copies the text before freeing its memory; lpWStr itself is not cleared, so after a cleanup
 * callers must drop it.
 */
#include "graphtools/BStrFromLPWStr.h"

namespace tessoma {

std::u16string BStrFromLPWStr(std::intptr_t& lpWStr, VARIANT_BOOL CleanupLPWStr) {
  const auto* text = reinterpret_cast<const char16_t*>(lpWStr);
  std::u16string copy = text ? std::u16string(text) : std::u16string();
  if (CleanupLPWStr != VARIANT_FALSE) CoTaskMemFree(reinterpret_cast<void*>(lpWStr));
  return copy;
}

}  // namespace tessoma
