// Where a snapshot goes: the name for a moment in a folder, never an existing photo's. Needs
// no window, so the window and the command-line companion name their photos alike.
#pragma once
#include <string>

#include "platform/ui/datetime.h"

namespace tessoma {

// folder, "/", the date and time ("yyyymmdd_hhmmss") and ".jpg"; when that file exists
// already, "_2", "_3", ... before ".jpg", so no photo is replaced.
std::u16string SnapshotPath(const std::u16string& folder, const DateTime& when);

}  // namespace tessoma
