/*
 * Copies results into memory the caller frees: each function rejects a null out-pointer, then
 * allocates, and reports E_OUTOFMEMORY on failure.
 */
#include "platform/dshow/gstreamer/out_params.h"

#include <cstring>

#include "platform/com/text.h"

namespace tessoma::dshow {

HRESULT PutBstr(BSTR* out, std::u16string_view text) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutTaskString(char16_t** out, std::u16string_view text) {
  if (!out) return E_POINTER;
  *out = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
  if (!*out) return E_OUTOFMEMORY;
  std::memcpy(*out, text.data(), text.size() * sizeof(char16_t));
  (*out)[text.size()] = u'\0';
  return S_OK;
}

HRESULT PutPageIds(CAUUID* out, std::span<const CLSID> pages) {
  if (!out) return E_POINTER;
  *out = {0, nullptr};
  if (pages.empty()) return S_OK;
  out->pElems = static_cast<GUID*>(CoTaskMemAlloc(pages.size_bytes()));
  if (!out->pElems) return E_OUTOFMEMORY;
  std::memcpy(out->pElems, pages.data(), pages.size_bytes());
  // The count is set after the copy, so a failed allocation leaves the caller with zero elements
  // and a null pointer.
  out->cElems = static_cast<std::uint32_t>(pages.size());
  return S_OK;
}

std::u16string FromGst(const char* text) { return text ? FromUtf8(text) : std::u16string(); }

}  // namespace tessoma::dshow
