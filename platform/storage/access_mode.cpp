#include "platform/storage/access_mode.h"

#include "platform/storage.h"

namespace tessoma::storage {

namespace {
constexpr std::uint32_t kAccessMask = 0x3;
constexpr std::uint32_t kShareMask = 0x70;
}  // namespace

HRESULT ParseAccessMode(std::uint32_t grfMode, ModeUse use, AccessMode* mode) {
  const bool forFile = use == ModeUse::kCreateFile || use == ModeUse::kOpenFile;
  const bool creating = use == ModeUse::kCreateFile || use == ModeUse::kCreateStream;
  std::uint32_t allowed = kAccessMask | kShareMask;
  if (use != ModeUse::kOpenFile && use != ModeUse::kOpenStream) allowed |= STGM_CREATE;
  if (forFile) allowed |= STGM_TRANSACTED;
  if ((grfMode & ~allowed) != 0) return STG_E_INVALIDFLAG;

  const std::uint32_t access = grfMode & kAccessMask;
  if (access == kAccessMask) return STG_E_INVALIDFLAG;
  AccessMode m;
  m.read = access != STGM_WRITE;
  m.write = access != STGM_READ;

  switch (grfMode & kShareMask) {
    case 0:  // no share flag means deny none
    case STGM_SHARE_DENY_NONE: break;
    case STGM_SHARE_DENY_READ: m.denyRead = true; break;
    case STGM_SHARE_DENY_WRITE: m.denyWrite = true; break;
    case STGM_SHARE_EXCLUSIVE: m.denyRead = m.denyWrite = true; break;
    default: return STG_E_INVALIDFLAG;
  }
  m.create = (grfMode & STGM_CREATE) != 0;
  m.transacted = (grfMode & STGM_TRANSACTED) != 0;

  if (creating && !m.write) return STG_E_INVALIDFLAG;
  const bool exclusive = m.denyRead && m.denyWrite;
  // Streams are always opened alone.
  if (!forFile && !exclusive) return STG_E_INVALIDFLAG;
  // As in ole32, a direct root storage holds its file alone, or shares it as a reader that
  // keeps writers out.
  const bool readerKeepingWritersOut = access == STGM_READ && (grfMode & kShareMask) == STGM_SHARE_DENY_WRITE;
  if (forFile && !m.transacted && !exclusive && !readerKeepingWritersOut) return STG_E_INVALIDFLAG;
  *mode = m;
  return S_OK;
}

}  // namespace tessoma::storage
