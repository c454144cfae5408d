// Property pages: objects that name the pages that edit them, and the modal frame that shows
// those pages for a set of objects. User-interface thread.
#pragma once
#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

namespace tessoma {

// Page class identifiers in task memory (CoTaskMemAlloc); the receiver frees pElems.
struct CAUUID {
  std::uint32_t cElems;
  GUID* pElems;
};

// Slot order fixed: GetPages is slot 3.
struct ISpecifyPropertyPages : IUnknown {
  static constexpr IID kIID = GUID::Parse("{B196B28B-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT GetPages(CAUUID* pPages) = 0;

 protected:
  ~ISpecifyPropertyPages() = default;
};

// Defined by the UI service (platform/ui), which makes the frame's window, so this room
// needs no toolkit: a program calling it links tessoma_ui.
//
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
