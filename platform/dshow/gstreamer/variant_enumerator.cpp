/*
 * Walks a shared, constant item list with a position of its own. Clones share the list and start
 * at the same place, then move independently.
 */
#include "platform/dshow/gstreamer/variant_enumerator.h"

namespace tessoma::dshow {

ComPtr<VariantEnumerator> VariantEnumerator::Create(std::shared_ptr<const ItemList> items, std::size_t position) {
  return ComPtr<VariantEnumerator>::Adopt(new VariantEnumerator(std::move(items), position));
}

HRESULT VariantEnumerator::Next(std::uint32_t celt, VARIANT* rgVar, std::uint32_t* pCeltFetched) {
  if (celt && !rgVar) return E_POINTER;
  // Without a count the caller could not tell how many of several items were filled in.
  if (celt > 1 && !pCeltFetched) return E_POINTER;
  std::uint32_t fetched = 0;
  while (fetched < celt && position_ < items_->size()) {
    VARIANT& v = rgVar[fetched++];
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = (*items_)[position_++].get();
    // Each VARIANT carries its own reference, which the caller releases.
    v.punkVal->AddRef();
  }
  if (pCeltFetched) *pCeltFetched = fetched;
  return fetched == celt ? S_OK : S_FALSE;
}

HRESULT VariantEnumerator::Skip(std::uint32_t celt) {
  // The subtraction is unsigned, so position_ must not pass the end. With 2 left, Skip(5) moves 2
  // and returns S_FALSE.
  std::size_t left = items_->size() - position_;
  position_ += std::min<std::size_t>(celt, left);
  return celt <= left ? S_OK : S_FALSE;
}

HRESULT VariantEnumerator::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT VariantEnumerator::Clone(IEnumVARIANT** ppEnum) {
  if (!ppEnum) return E_POINTER;
  *ppEnum = Create(items_, position_).detach();
  return S_OK;
}

}  // namespace tessoma::dshow
