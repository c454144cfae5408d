// The OLE property frame, made by the UI service that builds its window: the pages a set of
// objects names, shown modally. User-interface thread.
#pragma once
#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

namespace tessoma {

// Shows a modal frame with the given pages, each editing the cObjects objects, owned by the
// native window hwndOwner (0: none) at x, y in its client area, with lpszCaption (null: no
// caption) in its title. Returns when the user closes it. lcid, dwReserved and pvReserved
// are 0 / null. E_INVALIDARG for no objects, no pages or a null array; a page class that
// cannot be made is left out of the frame.
[[nodiscard]] HRESULT OleCreatePropertyFrame(std::intptr_t hwndOwner, std::uint32_t x, std::uint32_t y,
                                             const char16_t* lpszCaption, std::uint32_t cObjects, IUnknown** ppUnk,
                                             std::uint32_t cPages, const CLSID* pPageClsID, std::uint32_t lcid,
                                             std::uint32_t dwReserved, void* pvReserved);

}  // namespace tessoma
