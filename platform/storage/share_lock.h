// Sharing among processes with advisory locks: each open of a compound file holds shared OFD
// locks on marker bytes far past the data, one for each access it has (read, write) and one
// for each it denies to others. The locks belong to the open file description, so two opens in
// one process are kept apart as two processes are. Caller's thread.
#pragma once
#include "platform/com/hresult.h"
#include "platform/storage/access_mode.h"

namespace tessoma::storage {

// Takes the open's marker locks on fd (opened for reading) without waiting, then looks for
// other opens it conflicts with: another's denial of an access this one has, or another's
// access this one denies. S_OK, or STG_E_SHAREVIOLATION (and no locks kept) on a conflict.
// Every open announces before it looks, so of two conflicting opens the later one always
// sees the earlier; two that race may both refuse. S_FALSE, with no locks, on a file system
// that keeps no OFD locks.
[[nodiscard]] HRESULT TakeShareLocks(int fd, const AccessMode& mode);

// Takes the marker locks on a file nobody else has opened yet (the next version of a file,
// before it is renamed over the old one), so opens that find it there see them. S_FALSE as
// above.
[[nodiscard]] HRESULT AnnounceShareLocks(int fd, const AccessMode& mode);

}  // namespace tessoma::storage
