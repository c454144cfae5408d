// Handle traits for POSIX resources: file descriptors, malloc'd blocks and folder streams.
// Any thread.
#pragma once
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/handle/handle.h"

namespace tessoma {

// A file descriptor. Closing the last descriptor of an open file description also drops the
// advisory locks taken through it.
struct FdTraits {
  using Type = int;
  static constexpr Type Invalid() { return -1; }
  static void Close(Type fd) { (void)::close(fd); }
};
using UniqueFd = Handle<FdTraits>;

// Blocks from malloc, calloc or a C call that allocates its result (getcwd, realpath).
template <typename T>
struct MallocTraits : PointerTraits<T> {
  static void Close(T* p) { std::free(p); }
};
template <typename T>
using UniqueMalloc = Handle<MallocTraits<T>>;

struct DirTraits : PointerTraits<DIR> {
  static void Close(DIR* d) { (void)::closedir(d); }
};
using UniqueDir = Handle<DirTraits>;

}  // namespace tessoma
