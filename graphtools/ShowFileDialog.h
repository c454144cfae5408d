// The platform's open and save dialogs with bar-separated filters.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/com.h"
#include "platform/dshow.h"

namespace tessoma {

// The chosen path ("folder|name|name..." for a multiple choice), empty when cancelled.
// FilterWithPipes is "description|pattern|description|pattern...".
std::u16string ShowFileDialog(VARIANT_BOOL OpenMode, std::int32_t Flags = 0,
                              std::optional<std::u16string> DefaultFolder = std::nullopt,
                              std::optional<std::u16string> DialogTitle = std::nullopt,
                              std::optional<std::u16string> FileNameDefault = std::nullopt,
                              std::optional<std::u16string> FilterWithPipes = std::nullopt,
                              std::optional<std::u16string> ExtDefault = std::nullopt, OAHWND hWndOwner = 0);

// The open (or with ShowSave the save) dialog; its choice goes into lastFileName, and the
// result says whether there was one.
VARIANT_BOOL ShowFileDlg(std::optional<std::u16string> Filter, VARIANT_BOOL ShowSave, std::u16string& lastFileName);

}  // namespace tessoma
