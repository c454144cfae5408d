// The property frame for programs without windows: there is no frame to show the pages in.
#include "platform/ui/property_frame.h"

namespace tessoma {

HRESULT OleCreatePropertyFrame(std::intptr_t, std::uint32_t, std::uint32_t, const char16_t*, std::uint32_t cObjects,
                               IUnknown** ppUnk, std::uint32_t cPages, const CLSID* pPageClsID, std::uint32_t,
                               std::uint32_t, void*) {
  if (cObjects == 0 || !ppUnk || cPages == 0 || !pPageClsID) return E_INVALIDARG;
  return E_NOTIMPL;
}

}  // namespace tessoma
