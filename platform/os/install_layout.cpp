// The installed program's private library folder, found from the program's own path, so an
// installed tree works wherever it is moved.
#include <sys/stat.h>

#include "platform/os.h"
#include "platform/os/utf.h"

namespace tessoma {

std::u16string GetInstalledLibraryFolder() {
  std::u16string strProgram = GetProgramPath();
  std::size_t slash = strProgram.rfind(u'/');
  if (slash == std::u16string::npos) return {};
  std::u16string strFolder = GetFinalPathName(strProgram.substr(0, slash + 1) + u"../lib/tessoma");
  struct stat info {};
  if (strFolder.empty() || stat(os_detail::Utf16ToUtf8(strFolder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return {};
  return strFolder;
}

}  // namespace tessoma
