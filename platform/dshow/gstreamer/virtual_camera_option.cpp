// TakeVirtualCameraOption: the virtual camera's plugin folder, found from the program's own
// location, put on GStreamer's plugin path only when the program is asked for it.
#include <gst/gst.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/os.h"

namespace tessoma {

namespace {

constexpr const char* kOption = "--virtual-camera";

// The installed layout first; a program run from the build tree has the plugin in
// <build>/gst-plugins while it lies in <build>/bin.
std::string VirtualCameraPluginFolder() {
  std::u16string strInstalled = GetInstalledLibraryFolder();
  if (!strInstalled.empty()) return ToUtf8(strInstalled) + "/gst-plugins";
  std::u16string strProgram = GetProgramPath();
  std::size_t slash = strProgram.rfind(u'/');
  if (slash == std::u16string::npos) return {};
  std::u16string strBuild = GetFinalPathName(strProgram.substr(0, slash + 1) + u"../gst-plugins");
  return strBuild.empty() ? ToUtf8(strProgram.substr(0, slash + 1)) + "../gst-plugins" : ToUtf8(strBuild);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void AddToPluginPath(const std::string& folder) {
  const char* current = std::getenv("GST_PLUGIN_PATH");
  std::string value = folder;
  if (current && *current) value += std::string(":") + current;
  ::setenv("GST_PLUGIN_PATH", value.c_str(), 1);
  // Started already: the path was read, so the folder is scanned now.
  if (gst_is_initialized()) gst_registry_scan_path(gst_registry_get(), folder.c_str());
}

}  // namespace

bool TakeVirtualCameraOption(int& argc, char** argv) {
  bool bGiven = false;
  int out = 0;
  bool bOptionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && !bOptionsEnded && std::strcmp(argv[i], kOption) == 0) {
      bGiven = true;
      continue;
    }
    if (i > 0 && std::strcmp(argv[i], "--") == 0) bOptionsEnded = true;
    argv[out++] = argv[i];
  }
  argc = out;
  argv[argc] = nullptr;
  if (!bGiven) return false;

  std::string folder = VirtualCameraPluginFolder();
  if (!IsFolder(folder)) {
    std::fprintf(stderr, "%s: no virtual camera: its plugin folder %s is missing\n", argc > 0 ? argv[0] : "tessoma",
                 folder.empty() ? "(the program's own path cannot be read)" : folder.c_str());
    return true;
  }
  AddToPluginPath(folder);
  return true;
}

}  // namespace tessoma
