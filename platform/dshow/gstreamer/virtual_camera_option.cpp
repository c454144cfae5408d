// TakeVirtualCameraOption: the virtual camera's plugin folder, found from the program's own
// location, put on GStreamer's plugin path only when the program is asked for it.
#include <gst/gst.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/text.h"
#include "platform/dshow.h"
#include "platform/os.h"

namespace tessoma {

namespace {

constexpr const char* kOption = "--virtual-camera";

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The places the plugin is looked for, relative to the program's folder: the installed
// layout first (cmake/Install.cmake), then the build tree's, where the programs lie in
// <build>/bin and the plugin in <build>/gst-plugins.
std::vector<std::string> PluginFolderCandidates() {
  std::string strProgram = ToUtf8(GetProgramPath());
  std::size_t slash = strProgram.rfind('/');
  if (slash == std::string::npos) return {};
  std::string strFolder = strProgram.substr(0, slash + 1);
  return {strFolder + "../lib/tessoma/gst-plugins", strFolder + "../gst-plugins"};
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

  std::vector<std::string> candidates = PluginFolderCandidates();
  for (const std::string& candidate : candidates) {
    if (!IsFolder(candidate)) continue;
    std::u16string strResolved = GetFinalPathName(FromUtf8(candidate));
    AddToPluginPath(strResolved.empty() ? candidate : ToUtf8(strResolved));
    return true;
  }
  std::string places;
  for (const std::string& candidate : candidates) places += (places.empty() ? "" : " nor ") + candidate;
  std::fprintf(stderr, "%s: no virtual camera: its plugin folder is missing (%s)\n", argc > 0 ? argv[0] : "tessoma",
               places.empty() ? "the program's own path cannot be read" : ("neither " + places + " exists").c_str());
  return true;
}

}  // namespace tessoma
