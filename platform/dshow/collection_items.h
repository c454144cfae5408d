// Reading a graph collection (IAMCollection) from C++: its items as counted references of
// one interface, in collection order. Caller's thread.
#pragma once
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/enumvariant.h"
#include "platform/com/error.h"
#include "platform/dshow/interfaces.h"

namespace tessoma {

// Walks the collection's enumerator; an item without interface T fails with E_NOINTERFACE.
template <typename T>
[[nodiscard]] HRESULT CollectionItems(IUnknown* collection, std::vector<ComPtr<T>>& items) {
  items.clear();
  if (!collection) return E_POINTER;
  ComPtr<IAMCollection> amc;
  HRESULT hr = collection->QueryInterface(IAMCollection::kIID, amc.put_void());
  if (FAILED(hr)) return hr;
  ComPtr<IUnknown> unknown;
  if (FAILED(hr = amc->get__NewEnum(unknown.put()))) return hr;
  ComPtr<IEnumVARIANT> walker = unknown.As<IEnumVARIANT>(&hr);
  if (!walker) return hr;
  for (;;) {
    RawVariant item;
    std::uint32_t fetched = 0;
    hr = walker->Next(1, item.get(), &fetched);
    if (FAILED(hr)) return hr;
    if (hr != S_OK || fetched == 0) return S_OK;
    if (item->vt != VT_UNKNOWN && item->vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    ComPtr<T> typed;
    if (!item->punkVal) return E_POINTER;
    if (FAILED(hr = item->punkVal->QueryInterface(kIidOf<T>, typed.put_void()))) return hr;
    items.push_back(std::move(typed));
  }
}

// The same, raising a failure as its HRESULT.
template <typename T>
std::vector<ComPtr<T>> CollectionItems(IUnknown* collection) {
  std::vector<ComPtr<T>> items;
  RaiseIfFailed(CollectionItems<T>(collection, items));
  return items;
}

}  // namespace tessoma
