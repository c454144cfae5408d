// Property pages: objects that name the pages that edit them (the frame that shows them is
// the UI service's: platform/ui/property_frame.h). User-interface thread.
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

}  // namespace tessoma
