#include "platform/gdiplus/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>

namespace tessoma::gdiplus {
namespace {

class TempFile final {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // Creates the file with the usual permissions (0666 less the umask), as a plain open
  // of the target would.
  int Create(const std::string& folder, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    // Long names are cut so the temporary one stays within the file system's limit.
    const std::string stem = name.substr(0, 128);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate = folder + "." + stem + "." + std::to_string(::getpid()) + "-" +
                              std::to_string(counter++) + "-" + std::to_string(random()) + ".tmp";
      int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        fd_ = fd;
        path_ = std::move(candidate);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }

  int Write(const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
      ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

  int RenameTo(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return errno;
    path_.clear();
    return 0;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

int ReplaceFile(const std::string& path, const void* data, std::size_t size) {
  if (path.empty()) return ENOENT;
  std::size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return EISDIR;

  // What is at the path must be a file we may write, as a plain open for writing asks.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  }

  TempFile temp;
  if (int e = temp.Create(folder, name)) return e;
  if (int e = temp.Write(data, size)) return e;
  return temp.RenameTo(path);
}

}  // namespace tessoma::gdiplus
