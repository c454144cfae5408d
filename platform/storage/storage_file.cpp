#include "platform/storage/storage_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <optional>

#include "platform/storage.h"
#include "platform/storage/errno_status.h"
#include "platform/os/replacement_file.h"
#include "platform/storage/share_lock.h"

namespace tessoma::storage {

namespace {

// A file being replaced between our open and our lock is opened again, this many times.
constexpr int kOpenAttempts = 8;

struct Location {
  std::string folder;
  std::string name;
};

Location Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// ENOENT means the file is missing when its folder is there, and the path otherwise.
HRESULT MissingStatus(const std::string& path) {
  struct stat st;
  const std::string folder = Split(path).folder;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? STG_E_FILENOTFOUND : STG_E_PATHNOTFOUND;
}

HRESULT OpenFolder(const std::string& folder, UniqueFd* fd) {
  int f = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f < 0) return errno == ENOENT ? STG_E_PATHNOTFOUND : StatusFromErrno(errno, IoDirection::kRead);
  *fd = UniqueFd::Adopt(f);
  return S_OK;
}

// The path with symbolic links resolved, when something is there.
HRESULT Resolve(const std::string& path, std::string* resolved) {
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer))
    return errno == ENOENT ? MissingStatus(path) : StatusFromErrno(errno, IoDirection::kRead);
  *resolved = buffer;
  return S_OK;
}

// Opens name in folder for reading (never blocking on a pipe) and checks it is a file.
HRESULT OpenRegular(int folder, const std::string& name, UniqueFd* fd, struct stat* st) {
  int f = ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (f < 0) return StatusFromErrno(errno, IoDirection::kRead);
  *fd = UniqueFd::Adopt(f);
  if (::fstat(f, st) != 0) return StatusFromErrno(errno, IoDirection::kRead);
  if (S_ISDIR(st->st_mode)) return STG_E_ACCESSDENIED;
  if (!S_ISREG(st->st_mode)) return STG_E_FILEALREADYEXISTS;
  return S_OK;
}

HRESULT CheckWritable(int folder, const std::string& name) {
  if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0) return S_OK;
  return StatusFromErrno(errno, IoDirection::kWrite);
}

// True when name in folder is still the file open as fd, and not a newer version renamed over it.
bool StillThere(int folder, const std::string& name, const struct stat& opened) {
  struct stat now;
  return ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == opened.st_dev &&
         now.st_ino == opened.st_ino;
}

// Opens the file at location with its locks, as it is at the moment the locks are held.
HRESULT OpenLocked(int folder, const std::string& name, const AccessMode& mode, UniqueFd* fd, struct stat* st) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    UniqueFd opened;
    if (HRESULT hr = OpenRegular(folder, name, &opened, st); FAILED(hr)) return hr;
    if (mode.write)
      if (HRESULT hr = CheckWritable(folder, name); FAILED(hr)) return hr;
    if (HRESULT hr = TakeShareLocks(opened.get(), mode); FAILED(hr)) return hr;
    if (StillThere(folder, name, *st)) {
      *fd = std::move(opened);
      return S_OK;
    }
  }
  return STG_E_SHAREVIOLATION;
}

}  // namespace

StorageFile::StorageFile(UniqueFd folder, std::string name, UniqueFd fd, const AccessMode& mode)
    : folder_(std::move(folder)), name_(std::move(name)), fd_(std::move(fd)), mode_(mode) {}

HRESULT StorageFile::Open(const std::string& path, const AccessMode& mode, std::unique_ptr<StorageFile>* file) {
  std::string resolved;
  if (HRESULT hr = Resolve(path, &resolved); FAILED(hr)) return hr;
  Location at = Split(resolved);
  if (at.name.empty()) return STG_E_ACCESSDENIED;  // the root folder
  UniqueFd folder;
  if (HRESULT hr = OpenFolder(at.folder, &folder); FAILED(hr)) return hr;
  UniqueFd fd;
  struct stat st;
  HRESULT hr = OpenLocked(folder.get(), at.name, mode, &fd, &st);
  if (hr == STG_E_FILENOTFOUND) return MissingStatus(resolved);
  if (FAILED(hr)) return hr;
  file->reset(new StorageFile(std::move(folder), std::move(at.name), std::move(fd), mode));
  return S_OK;
}

HRESULT StorageFile::Create(const std::string& path, const AccessMode& mode, const Bytes& content,
                            std::unique_ptr<StorageFile>* file) {
  struct stat st;
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return StatusFromErrno(errno, IoDirection::kWrite);
  if (exists && !mode.create) return STG_E_FILEALREADYEXISTS;

  // An existing link is followed to the file it names; one that names nothing is replaced.
  std::string target = path;
  if (exists && S_ISLNK(st.st_mode)) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer)) target = buffer;
  }
  Location at = Split(target);
  if (at.name.empty()) return exists ? STG_E_ACCESSDENIED : STG_E_PATHNOTFOUND;
  UniqueFd folder;
  if (HRESULT hr = OpenFolder(at.folder, &folder); FAILED(hr)) return hr;

  // The file being replaced is locked first, so an open that forbids writing keeps it.
  UniqueFd old;
  std::optional<mode_t> keepMode;
  if (exists && ::fstatat(folder.get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode)) {
    if (HRESULT hr = OpenLocked(folder.get(), at.name, mode, &old, &st); FAILED(hr))
      return hr == STG_E_FILEALREADYEXISTS ? STG_E_ACCESSDENIED : hr;  // something other than a file
    keepMode = st.st_mode;
  }

  // A transacted create-or-replace leaves the name as it is until the first commit, so a save
  // that fails on the way keeps what was there (the old file holds the locks meanwhile). The
  // folder is tried now, so a save that cannot succeed fails here.
  if (mode.transacted && mode.create) {
    os::ReplacementFile probe;
    if (int e = probe.Create(folder.get(), at.name, keepMode))
      return e == ENOENT ? STG_E_PATHNOTFOUND : StatusFromErrno(e, IoDirection::kWrite);
    file->reset(new StorageFile(std::move(folder), std::move(at.name), std::move(old), mode));
    return S_OK;
  }

  os::ReplacementFile next;
  if (int e = next.Create(folder.get(), at.name, keepMode))
    return e == ENOENT ? STG_E_PATHNOTFOUND : StatusFromErrno(e, IoDirection::kWrite);
  if (HRESULT hr = AnnounceShareLocks(next.Fd(), mode); FAILED(hr)) return hr;
  if (int e = next.Write(content.data(), content.size())) return StatusFromErrno(e, IoDirection::kWrite);
  if (int e = next.Sync()) return StatusFromErrno(e, IoDirection::kWrite);
  if (int e = next.Publish(exists)) return StatusFromErrno(e, IoDirection::kWrite);
  UniqueFd fd = next.TakeFd();
  HRESULT synced = StatusFromErrno(next.SyncFolder(), IoDirection::kWrite);
  file->reset(new StorageFile(std::move(folder), std::move(at.name), std::move(fd), mode));
  return synced;
}

HRESULT StorageFile::ReadStart(const std::string& path, std::size_t size, Bytes* start) {
  int f = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (f < 0) return errno == ENOENT ? MissingStatus(path) : StatusFromErrno(errno, IoDirection::kRead);
  UniqueFd fd = UniqueFd::Adopt(f);
  struct stat st;
  if (::fstat(f, &st) != 0) return StatusFromErrno(errno, IoDirection::kRead);
  if (S_ISDIR(st.st_mode)) return STG_E_ACCESSDENIED;
  start->clear();
  if (!S_ISREG(st.st_mode)) return S_OK;  // nothing a compound file could be read from
  start->resize(size);
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::pread(f, start->data() + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return StatusFromErrno(errno, IoDirection::kRead);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  start->resize(got);
  return S_OK;
}

HRESULT StorageFile::ReadContent(Bytes* content) const {
  try {
    struct stat st;
    if (::fstat(fd_.get(), &st) != 0) return StatusFromErrno(errno, IoDirection::kRead);
    Bytes all;
    all.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    for (;;) {
      if (got == all.size()) all.resize(all.size() + 4096);  // the file may have grown
      ssize_t n = ::pread(fd_.get(), all.data() + got, all.size() - got, static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return StatusFromErrno(errno, IoDirection::kRead);
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    all.resize(got);
    *content = std::move(all);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return STG_E_INSUFFICIENTMEMORY;
  }
}

HRESULT StorageFile::Replace(const Bytes& content) {
  struct stat st;
  std::optional<mode_t> keepMode;
  if (::fstat(fd_.get(), &st) == 0) keepMode = st.st_mode;
  os::ReplacementFile next;
  if (int e = next.Create(folder_.get(), name_, keepMode))
    return e == ENOENT ? STG_E_PATHNOTFOUND : StatusFromErrno(e, IoDirection::kWrite);
  if (HRESULT hr = AnnounceShareLocks(next.Fd(), mode_); FAILED(hr)) return hr;
  if (int e = next.Write(content.data(), content.size())) return StatusFromErrno(e, IoDirection::kWrite);
  if (int e = next.Sync()) return StatusFromErrno(e, IoDirection::kWrite);
  if (int e = next.Publish(true)) return e == ENOENT ? STG_E_PATHNOTFOUND : StatusFromErrno(e, IoDirection::kWrite);
  // The old version and the locks on it go; the new one carries them already.
  fd_ = next.TakeFd();
  return StatusFromErrno(next.SyncFolder(), IoDirection::kWrite);
}

}  // namespace tessoma::storage
