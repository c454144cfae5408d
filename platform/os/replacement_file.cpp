#include "platform/os/replacement_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

namespace tessoma::os {

int ReplaceFile(const std::string& path, const void* data, std::size_t size) {
  if (path.empty()) return ENOENT;
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return EISDIR;

  // What is at the path must be a file we may write, as a plain open for writing asks.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  }

  // O_PATH: a folder we may write and search but not list is enough, as for a plain open.
  UniqueFd folderFd = UniqueFd::Adopt(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folderFd) return errno;
  ReplacementFile next;
  if (int e = next.Create(folderFd.get(), name, std::nullopt)) return e;
  if (int e = next.Write(data, size)) return e;
  if (int e = next.Close()) return e;
  return next.Publish(true);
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
    int fd = ::openat(folderFd, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

int ReplacementFile::Write(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_.get(), p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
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
