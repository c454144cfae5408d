// The storage status for a failed POSIX call. Any thread.
#pragma once
#include "platform/com/hresult.h"

namespace tessoma::storage {

enum class IoDirection { kRead, kWrite };

// ENOENT gives STG_E_FILENOTFOUND: only the caller knows when the folder is what is missing.
// Errors of the device itself give STG_E_READFAULT or STG_E_WRITEFAULT by direction.
[[nodiscard]] HRESULT StatusFromErrno(int error, IoDirection direction);

}  // namespace tessoma::storage
