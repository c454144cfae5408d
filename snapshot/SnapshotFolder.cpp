/*
 * Chooses a folder by trying sources in a fixed order and stopping at the first that answers.
 * SnapshotFolder takes the caller's choice, then the program's folder, and only then asks
 * PicturesFolder, which goes from the environment to the user-dirs.dirs file to a default under
 * the home folder. The settings are read again on each call, and nothing is cached.
 */
#include "snapshot/SnapshotFolder.h"

#include <fstream>
#include <string_view>

#include "platform/com.h"
#include "platform/os.h"

namespace tessoma {

namespace {

std::u16string HomeFolder() { return GetEnvironmentVariableW(u"HOME").value_or(u"/"); }

// Adds the slash only where it is missing: "/" and "Pictures" give "/Pictures". An empty folder
// counts as the root.
std::u16string Joined(std::u16string folder, std::u16string_view name) {
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  return folder + std::u16string(name);
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a shell assignment of a quoted
// path that is absolute or starts with "$HOME/". Nothing when absent or malformed.
std::optional<std::u16string> PicturesDirFromUserDirs(const std::u16string& file) {
  // A file that cannot be opened makes the first getline fail, which ends in nullopt.
  std::ifstream in(ToUtf8(file));
  std::string line;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    // The key must come first after blanks, so a line commented out with "#" is passed over.
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    std::string_view value = std::string_view(line).substr(start + kKey.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.remove_suffix(1);
    // The length check keeps a lone quote from serving as both the opening and the closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    constexpr std::string_view kHome = "$HOME";
    // The character after "$HOME" must be a slash or the end, so "$HOMEWORK/a" is not taken for
    // the home folder.
    if (value.substr(0, kHome.size()) == kHome && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
      std::u16string home = HomeFolder();
      std::u16string rest = FromUtf8(value.substr(kHome.size()));
      // With a home of "/", "$HOME/Photos" becomes "/Photos", not "//Photos".
      if (!home.empty() && home.back() == u'/' && !rest.empty()) home.pop_back();
      return home + rest;
    }
    if (!value.empty() && value.front() == '/') return FromUtf8(value);
    return std::nullopt;
  }
  return std::nullopt;
}

// An installed program's folder (<prefix>/bin beside <prefix>/lib/tessoma) holds the system's
// programs, not photos, even where this process may write there (as root).
bool IsInstalledProgramFolder(const std::u16string& programFolder) {
  // For /usr/bin this looks for /usr/bin/../lib/tessoma, that is /usr/lib/tessoma.
  return !programFolder.empty() && !GetFinalPathName(Joined(programFolder, u"../lib/tessoma")).empty();
}

}  // namespace

std::u16string PicturesFolder() {
  if (auto fromEnvironment = GetEnvironmentVariableW(u"XDG_PICTURES_DIR"); fromEnvironment && !fromEnvironment->empty())
    return *fromEnvironment;
  std::u16string config = GetEnvironmentVariableW(u"XDG_CONFIG_HOME").value_or(u"");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask.
  if (config.empty() || config.front() != u'/') config = Joined(HomeFolder(), u".config");
  if (auto fromFile = PicturesDirFromUserDirs(Joined(config, u"user-dirs.dirs"))) return *fromFile;
  return Joined(HomeFolder(), u"Pictures");
}

std::u16string SnapshotFolder(const std::u16string& programFolder, const std::optional<std::u16string>& chosen) {
  if (chosen) {
    if (!chosen->empty()) (void)CreateFolderPath(*chosen);
    return *chosen;
  }
  if (!IsInstalledProgramFolder(programFolder) && CanWriteInFolder(programFolder)) return programFolder;
  std::u16string pictures = Joined(PicturesFolder(), u"Tessoma");
  (void)CreateFolderPath(pictures);
  return pictures;
}

}  // namespace tessoma
