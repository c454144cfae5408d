// What a path given for writing names, once its links are followed: the rule behind
// ReplaceFile. Internal to platform/os. Caller's thread.
#pragma once
#include <sys/stat.h>

#include <string>

namespace tessoma::os {

struct WriteTarget {
  enum class Kind {
    kNewFile,     // nothing there yet: a file is made at path
    kFile,        // a regular file at path, described by st
    kStream,      // a FIFO or a character device, opened through path
    kDescriptor,  // one of this process's descriptors, fd
  };
  Kind kind = Kind::kNewFile;
  std::string path;  // links followed, except a kStream's, which opening follows
  struct stat st {};
  int fd = -1;
};

// 0, or the errno: EISDIR for a folder, ENOTSUP for a socket or a block device, ELOOP for
// links that go round, and what lstat or readlink report.
[[nodiscard]] int ResolveWriteTarget(const std::string& path, WriteTarget* target);

}  // namespace tessoma::os
