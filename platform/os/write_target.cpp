#include "platform/os/write_target.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

namespace tessoma::os {

namespace {

// As the kernel's own limit on the links one lookup follows.
constexpr int kMaxLinks = 40;

std::optional<int> DescriptorNumber(std::string_view digits) {
  int fd = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  if (ec != std::errc() || end != digits.data() + digits.size() || fd < 0) return std::nullopt;
  return fd;
}

// Names of the process's own descriptors. They are read lexically, because the links behind
// them name an open file, which may be a pipe or a file renamed or removed since, and not a
// path that could be opened again.
std::optional<int> OwnDescriptor(std::string_view path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                  std::string_view("/proc/thread-self/fd/"), std::string_view(self)}) {
    if (path.substr(0, prefix.size()) == prefix) return DescriptorNumber(path.substr(prefix.size()));
  }
  return std::nullopt;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int ReadLink(const std::string& path, std::string* text) {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      *text = std::move(buffer);
      return 0;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

int ResolveWriteTarget(const std::string& path, WriteTarget* target) {
  if (path.empty()) return ENOENT;
  std::string current = path;
  for (int links = 0; links <= kMaxLinks; ++links) {
    if (std::optional<int> fd = OwnDescriptor(current)) {
      target->kind = WriteTarget::Kind::kDescriptor;
      target->fd = *fd;
      target->path = current;
      return 0;
    }
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      target->kind = WriteTarget::Kind::kNewFile;
      target->path = current;
      return 0;
    }
    if (S_ISLNK(st.st_mode)) {
      // A link to a pipe or a device is opened through the link: /proc's links to pipes and
      // sockets hold no path.
      struct stat end;
      if (::stat(current.c_str(), &end) == 0 && (S_ISFIFO(end.st_mode) || S_ISCHR(end.st_mode))) {
        target->kind = WriteTarget::Kind::kStream;
        target->path = current;
        target->st = end;
        return 0;
      }
      std::string text;
      if (int e = ReadLink(current, &text)) return e;
      if (text.empty()) return ENOENT;
      current = text.front() == '/' ? text : FolderOf(current) + text;
      continue;
    }
    target->path = current;
    target->st = st;
    if (S_ISREG(st.st_mode)) {
      target->kind = WriteTarget::Kind::kFile;
      return 0;
    }
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
      target->kind = WriteTarget::Kind::kStream;
      return 0;
    }
    return S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
  }
  return ELOOP;
}

}  // namespace tessoma::os
