#include "platform/storage/replacement_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

namespace tessoma::storage {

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
    fd_.reset(fd);
    folderFd_ = folderFd;
    name_ = name;
    tempName_ = std::move(candidate);
    // A commit keeps the permissions the file had, as writing it in place would.
    if (keepMode && ::fchmod(fd, *keepMode & 07777) != 0) return errno;
    return 0;
  }
  return EEXIST;
}

int ReplacementFile::Write(const Bytes& content) {
  const std::uint8_t* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd_.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return ::fsync(fd_.get()) == 0 ? 0 : errno;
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

}  // namespace tessoma::storage
