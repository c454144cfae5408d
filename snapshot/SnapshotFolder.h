// Which folder a snapshot goes to: the one the user chose, else the program's folder where
// it can be written, else the user's pictures folder. Needs no window, so every front end
// picks its folder alike. Any thread.
#pragma once
#include <optional>
#include <string>

namespace tessoma {

// The user's pictures folder: $XDG_PICTURES_DIR; else XDG_PICTURES_DIR as
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs) sets it, "$HOME/" in it
// standing for the home folder; else ~/Pictures. Nothing is created.
[[nodiscard]] std::u16string PicturesFolder();

// The folder for the next snapshot: `chosen` when given (created when missing); else
// `programFolder` when this process can write there and it is not an installed program's
// folder (<prefix>/bin beside <prefix>/lib/tessoma); else PicturesFolder() + "/Tessoma",
// created when missing. A folder that cannot be created is answered all the same: writing
// the file there fails and says so.
[[nodiscard]] std::u16string SnapshotFolder(const std::u16string& programFolder,
                                            const std::optional<std::u16string>& chosen = std::nullopt);

}  // namespace tessoma
