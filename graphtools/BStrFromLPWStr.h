// Task-allocated wide text copied into a text of our own.
#pragma once
#include <cstdint>
#include <string>

#include "platform/com.h"

namespace tessoma {

// lpWStr holds the address of a NUL-terminated UTF-16 text (0: none); addresses are 64-bit
// here. With CleanupLPWStr the text's task memory is freed after the copy.
std::u16string BStrFromLPWStr(std::intptr_t& lpWStr, VARIANT_BOOL CleanupLPWStr = VARIANT_TRUE);

}  // namespace tessoma
