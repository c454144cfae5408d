/*
 * Maps errno values to storage statuses through one switch, falling back to a read or write fault
 * by direction.
 */
#include "platform/storage/errno_status.h"

#include <cerrno>

#include "platform/storage.h"

namespace tessoma::storage {

HRESULT StatusFromErrno(int error, IoDirection direction) {
  switch (error) {
    // Zero passes through as success, so StorageFile can hand over SyncFolder's result without
    // testing it first.
    case 0: return S_OK;
    case ENOENT: return STG_E_FILENOTFOUND;
    case ENAMETOOLONG: return HRESULT_FILENAME_EXCED_RANGE;
    case ENOTDIR:
    case ELOOP: return STG_E_PATHNOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return STG_E_ACCESSDENIED;
    case EEXIST: return STG_E_FILEALREADYEXISTS;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return STG_E_MEDIUMFULL;
    case ENOMEM:
    case EMFILE:
    case ENFILE: return STG_E_INSUFFICIENTMEMORY;
    default: return direction == IoDirection::kRead ? STG_E_READFAULT : STG_E_WRITEFAULT;
  }
}

}  // namespace tessoma::storage
