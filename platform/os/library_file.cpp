#include "platform/os/library_file.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace tessoma::os {

LoadedLibrary LoadLibraryFile(const std::string& name) {
  LoadedLibrary result;
  std::string target = name;
  if (name.find('/') != std::string::npos) {
    // Resolve first and load what was checked.
    char resolved[PATH_MAX];
    if (!realpath(name.c_str(), resolved)) {
      result.failure = LoadFailure::kNotFound;
      result.reason = std::strerror(errno);
      return result;
    }
    target = resolved;
    struct stat st {};
    if (stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      result.failure = LoadFailure::kNotRegularFile;
      result.reason = "not a regular file";
      return result;
    }
  }
  // Without a "/" dlopen searches the system's own library path (LD_LIBRARY_PATH, the loader's
  // cache, /lib, /usr/lib), which holds the current folder only if the user puts it there.
  result.handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!result.handle) {
    const char* why = dlerror();
    result.failure = LoadFailure::kNotLoadable;
    result.reason = why ? why : "unknown reason";
  }
  return result;
}

void* ProgramModule() { return dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD); }

}  // namespace tessoma::os
