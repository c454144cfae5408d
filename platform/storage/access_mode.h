// The grfMode bits of storages and streams, checked as ole32 checks them. Any thread.
#pragma once
#include <cstdint>

#include "platform/com/hresult.h"

namespace tessoma::storage {

struct AccessMode {
  bool read = false;
  bool write = false;
  bool denyRead = false;
  bool denyWrite = false;
  bool create = false;
  bool transacted = false;
};

enum class ModeUse { kCreateFile, kOpenFile, kCreateStream, kOpenStream };

// S_OK with the mode filled in, or STG_E_INVALIDFLAG for bits or combinations the use
// does not allow (unknown bits, both access bits, creating without write access, a stream
// that is not opened exclusively, a direct root storage that others could write behind).
[[nodiscard]] HRESULT ParseAccessMode(std::uint32_t grfMode, ModeUse use, AccessMode* mode);

}  // namespace tessoma::storage
