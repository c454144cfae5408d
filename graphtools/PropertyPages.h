// The property pages of a filter or pin shown in the platform's modal property frame.
#pragma once
#include <optional>
#include <string>

#include "discovery/udtCallRecord.h"
#include "platform/com.h"
#include "platform/dshow.h"

namespace tessoma {

// False when the object names no pages; otherwise shows them, owned by hWndOwner, and
// returns true once the frame is closed.
VARIANT_BOOL ShowPropertyPage(ComPtr<IUnknown> FilterOrPin, std::optional<std::u16string> Caption,
                              OAHWND hWndOwner, udtCallRecord& call);
VARIANT_BOOL ShowPropertyPage(ComPtr<IUnknown> FilterOrPin, std::optional<std::u16string> Caption = std::nullopt,
                              OAHWND hWndOwner = 0);
// The pages of a pin ("Pin: <name>") or of a filter (its name) of a graph; nothing without one.
void ShowPinPropertyPage(IPinInfo* pin, OAHWND hWnd, udtCallRecord& call);
void ShowFilterPropertyPage(IFilterInfo* filter, OAHWND hWnd, udtCallRecord& call);

}  // namespace tessoma
