// The one checked library load: a name holding a "/" is resolved through its links and loaded
// only when it ends at a regular file, so a link cannot lead the loader to a pipe or a
// device; a bare name goes to the system's own library search. Internal to platform/ and to
// the libraries the project builds beside it (DirectCOM.dll compiles this file in). Any thread.
#pragma once
#include <string>

namespace tessoma::os {

enum class LoadFailure { kNone, kNotFound, kNotRegularFile, kNotLoadable };

struct LoadedLibrary {
  void* handle = nullptr;  // null on failure
  LoadFailure failure = LoadFailure::kNone;
  std::string reason;      // the system's words for the failure
};

// Loads with RTLD_NOW | RTLD_LOCAL. Libraries are never unloaded (RTLD_NODELETE): objects and
// the thread-local blocks of a library may outlive every handle to it. Loading the same file
// again answers the same handle.
[[nodiscard]] LoadedLibrary LoadLibraryFile(const std::string& name);

// The running program's own handle; takes no new load.
[[nodiscard]] void* ProgramModule();

}  // namespace tessoma::os
