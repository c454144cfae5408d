// Folder creation, writability and the environment over POSIX.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/com/text.h"
#include "platform/handle/posix.h"
#include "platform/os.h"

namespace tessoma {

namespace {
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

// Proves writability by creating a real file, since permission bits alone miss cases such as a
// read-only mount. mkstemp fills the X's in place, so probe then holds the name to unlink.
bool CanWriteInFolder(std::u16string_view folder) {
  const std::string path = ToUtf8(folder);
  if (path.empty() || !IsFolder(path)) return false;
  std::string probe = path + (path.back() == '/' ? "" : "/") + ".tessoma-write-probe-XXXXXX";
  UniqueFd fd = UniqueFd::Adopt(::mkstemp(probe.data()));
  if (!fd) return false;
  ::unlink(probe.c_str());
  return true;
}

// Searching from index 1 keeps a leading "/" from yielding an empty part: "/a/b" makes "/a", then
// "/a/b" once find returns npos.
bool CreateFolderPath(std::u16string_view folder) {
  const std::string path = ToUtf8(folder);
  if (path.empty()) return false;
  // Each folder from the top down; one that exists already is passed.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // EEXIST also comes back when a plain file has the name, so the closing IsFolder check
    // decides.
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return IsFolder(path);
}

std::optional<std::u16string> GetEnvironmentVariableW(std::u16string_view name) {
  const char* value = std::getenv(ToUtf8(name).c_str());
  if (!value) return std::nullopt;
  return FromUtf8(value);
}

}  // namespace tessoma
