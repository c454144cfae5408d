#include "platform/os/replacement_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/os/write_target.h"

namespace tessoma::os {

namespace {

// Writes everything, however the descriptor splits it.
int WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// SIGPIPE held back for one write on this thread: a reader that has gone is reported as EPIPE,
// and the signal the write raised is taken off this thread again unless one was already waiting.
class QuietPipe final {
 public:
  QuietPipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    blocked_ = ::pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
  }
  QuietPipe(const QuietPipe&) = delete;
  QuietPipe& operator=(const QuietPipe&) = delete;
  ~QuietPipe() {
    if (!blocked_) return;
    if (!wasPending_) {
      const struct timespec now {};
      while (::sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
    }
    (void)::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool wasPending_ = false;
  bool blocked_ = false;
};

// The folder for the new version: readable where it may be, so it can be synced; else only
// searchable, as a plain open needs no more.
int OpenFolder(const std::string& folder, UniqueFd* fd, bool* canSync) {
  *fd = UniqueFd::Adopt(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  *canSync = static_cast<bool>(*fd);
  if (!*fd && errno == EACCES) *fd = UniqueFd::Adopt(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return *fd ? 0 : errno;
}

int ReplaceRegularFile(const std::string& path, const struct stat* existing, const void* data, std::size_t size) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return EISDIR;
  // Renaming over a file must not get round its permissions.
  if (existing && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;

  UniqueFd folderFd;
  bool canSync = false;
  if (int e = OpenFolder(folder, &folderFd, &canSync)) return e;
  ReplacementFile next;
  if (existing) {
    if (int e = next.Create(folderFd.get(), name, existing->st_mode)) return e;
    if (int e = next.KeepOwner(*existing)) return e;
  } else if (int e = next.Create(folderFd.get(), name, std::nullopt)) {
    return e;
  }
  if (int e = next.Write(data, size)) return e;
  if (int e = next.Sync()) return e;
  if (int e = next.Close()) return e;
  if (int e = next.Publish(true)) return e;
  return canSync ? next.SyncFolder() : 0;
}

int StreamInto(const std::string& path, const void* data, std::size_t size) {
  UniqueFd fd = UniqueFd::Adopt(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!fd) return errno;
  if (int e = WriteToDescriptor(fd.get(), data, size)) return e;
  return ::close(fd.release()) == 0 ? 0 : errno;
}

}  // namespace

int ReplaceFile(const std::string& path, const void* data, std::size_t size) {
  WriteTarget target;
  if (int e = ResolveWriteTarget(path, &target)) return e;
  switch (target.kind) {
    case WriteTarget::Kind::kNewFile: return ReplaceRegularFile(target.path, nullptr, data, size);
    case WriteTarget::Kind::kFile: return ReplaceRegularFile(target.path, &target.st, data, size);
    case WriteTarget::Kind::kStream: return StreamInto(target.path, data, size);
    case WriteTarget::Kind::kDescriptor: return WriteToDescriptor(target.fd, data, size);
  }
  return EINVAL;
}

int WriteToDescriptor(int fd, const void* data, std::size_t size) {
  {
    QuietPipe quiet;
    if (int e = WriteAll(fd, data, size)) return e;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) return errno;
  if (S_ISREG(st.st_mode) && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
  return 0;
}

std::string WriteFailureText(int error) {
  if (error == ENOTSUP) return "not a file, a FIFO or a character device";
  char buffer[256];
  return ::strerror_r(error, buffer, sizeof buffer);
}

ReplacementFile::~ReplacementFile() {
  fd_.reset();
  if (!tempName_.empty()) (void)::unlinkat(folderFd_, tempName_.c_str(), 0);
}

int ReplacementFile::Create(int folderFd, const std::string& name, std::optional<mode_t> keepMode) {
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  // Long names are cut so the temporary one stays within the file system's limit.
  const std::string stem = name.substr(0, 128);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = "." + stem + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                            std::to_string(random()) + ".tmp";
    // A file that keeps its permissions is made private first, so it is never more open
    // than the file it replaces.
    int fd = ::openat(folderFd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, keepMode ? 0600 : 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    fd_ = UniqueFd::Adopt(fd);
    folderFd_ = folderFd;
    name_ = name;
    tempName_ = std::move(candidate);
    // A commit keeps the permissions the file had, as writing it in place would.
    if (keepMode && ::fchmod(fd, *keepMode & 07777) != 0) return errno;
    return 0;
  }
  return EEXIST;
}

int ReplacementFile::Write(const void* data, std::size_t size) { return WriteAll(fd_.get(), data, size); }

int ReplacementFile::KeepOwner(const struct stat& replaced) {
  struct stat now;
  if (::fstat(fd_.get(), &now) != 0) return errno;
  const bool root = ::geteuid() == 0;
  const uid_t uid = root && now.st_uid != replaced.st_uid ? replaced.st_uid : static_cast<uid_t>(-1);
  const gid_t gid = now.st_gid != replaced.st_gid ? replaced.st_gid : static_cast<gid_t>(-1);
  if (uid == static_cast<uid_t>(-1) && gid == static_cast<gid_t>(-1)) return 0;
  if (::fchown(fd_.get(), uid, gid) != 0) {
    if (errno != EPERM) return errno;
    // Not a member of the old group: the owner at least, where that was asked.
    if (uid != static_cast<uid_t>(-1) && ::fchown(fd_.get(), uid, static_cast<gid_t>(-1)) != 0 && errno != EPERM)
      return errno;
  }
  return ::fchmod(fd_.get(), replaced.st_mode & 07777) == 0 ? 0 : errno;
}

int ReplacementFile::Sync() { return ::fsync(fd_.get()) == 0 ? 0 : errno; }

int ReplacementFile::Close() {
  // The descriptor is gone whatever close reports; only the report is kept.
  return ::close(fd_.release()) == 0 ? 0 : errno;
}

int ReplacementFile::Publish(bool replaceExisting) {
  if (replaceExisting) {
    if (::renameat(folderFd_, tempName_.c_str(), folderFd_, name_.c_str()) != 0) return errno;
  } else if (::renameat2(folderFd_, tempName_.c_str(), folderFd_, name_.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the flag: a hard link also refuses an existing name.
    if (::linkat(folderFd_, tempName_.c_str(), folderFd_, name_.c_str(), 0) != 0) return errno;
    (void)::unlinkat(folderFd_, tempName_.c_str(), 0);
  }
  tempName_.clear();
  return 0;
}

int ReplacementFile::SyncFolder() {
  // Some file systems cannot sync a folder; that is no failure of ours.
  if (::fsync(folderFd_) != 0 && errno != EINVAL && errno != EROFS) return errno;
  return 0;
}

}  // namespace tessoma::os
