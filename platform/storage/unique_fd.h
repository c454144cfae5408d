// An owned POSIX file descriptor, closed with its owner. Closing the last descriptor of an
// open file description also drops the advisory locks taken through it. Any thread.
#pragma once
#include <unistd.h>

#include <utility>

namespace tessoma::storage {

class UniqueFd final {
 public:
  UniqueFd() = default;
  // Adopts a descriptor that is already ours (or -1).
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& o) noexcept {
    reset(std::exchange(o.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace tessoma::storage
