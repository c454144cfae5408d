// Filling out-parameters the way callers of the service free them: BSTRs, task-memory text,
// interface references. Any thread.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/comptr.h"
#include "platform/ole/specify_property_pages.h"

namespace tessoma::dshow {

HRESULT PutBstr(BSTR* out, std::u16string_view text);
// NUL-terminated copy in task memory.
HRESULT PutTaskString(char16_t** out, std::u16string_view text);

// The page classes in task memory, as GetPages answers them.
HRESULT PutPageIds(CAUUID* out, std::span<const CLSID> pages);

// Hands the object's identity (its first interface) to a caller's IUnknown** out-parameter.
template <typename T>
HRESULT PutUnknown(IUnknown** out, const ComPtr<T>& object) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!object) return E_UNEXPECTED;
  return object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

// UTF-8 from GStreamer (possibly null) to the service's UTF-16.
std::u16string FromGst(const char* text);

}  // namespace tessoma::dshow
