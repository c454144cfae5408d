#include "platform/storage/share_lock.h"

#include <fcntl.h>

#include <cerrno>
#include <utility>

#include "platform/storage.h"

namespace tessoma::storage {

namespace {

// Marker bytes, past anything a graph file holds; locks beyond the end of a file are allowed.
constexpr off_t kMarkerBase = 0x7FFFFF00;
enum Marker : off_t { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

struct flock MarkerRange(short type, Marker marker) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = kMarkerBase + marker;
  range.l_len = 1;
  return range;
}

// S_FALSE when the file system keeps no such locks: the file is then used without sharing
// rules rather than not at all.
HRESULT Hold(int fd, Marker marker) {
  struct flock range = MarkerRange(F_RDLCK, marker);
  if (::fcntl(fd, F_OFD_SETLK, &range) == 0) return S_OK;
  switch (errno) {
    case EAGAIN:
    case EACCES: return STG_E_SHAREVIOLATION;
    case ENOLCK:
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP: return S_FALSE;
    default: return STG_E_LOCKVIOLATION;
  }
}

// True when another open file description holds the marker.
bool HeldByOthers(int fd, Marker marker) {
  struct flock probe = MarkerRange(F_WRLCK, marker);
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return true;
  return probe.l_type != F_UNLCK;
}

void DropAll(int fd) {
  struct flock range {};
  range.l_type = F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = kMarkerBase;
  range.l_len = 4;
  (void)::fcntl(fd, F_OFD_SETLK, &range);
}

}  // namespace

HRESULT AnnounceShareLocks(int fd, const AccessMode& mode) {
  const std::pair<bool, Marker> markers[] = {
      {mode.read, kHasRead}, {mode.write, kHasWrite}, {mode.denyRead, kDeniesRead}, {mode.denyWrite, kDeniesWrite}};
  for (const auto& [wanted, marker] : markers) {
    if (!wanted) continue;
    HRESULT hr = Hold(fd, marker);
    if (hr == S_OK) continue;
    DropAll(fd);
    return hr;
  }
  return S_OK;
}

HRESULT TakeShareLocks(int fd, const AccessMode& mode) {
  if (HRESULT hr = AnnounceShareLocks(fd, mode); hr != S_OK) return hr;
  const bool conflict = (mode.read && HeldByOthers(fd, kDeniesRead)) ||
                        (mode.write && HeldByOthers(fd, kDeniesWrite)) ||
                        (mode.denyRead && HeldByOthers(fd, kHasRead)) ||
                        (mode.denyWrite && HeldByOthers(fd, kHasWrite));
  if (!conflict) return S_OK;
  DropAll(fd);
  return STG_E_SHAREVIOLATION;
}

}  // namespace tessoma::storage
