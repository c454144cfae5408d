// Reading a graph collection (IAMCollection) from C++: its items as counted references of
// one interface, in collection order. Caller's thread.
#pragma once
#include <vector>

#include "platform/com/comptr.h"
#include "platform/com/enumvariant.h"
#include "platform/com/error.h"
#include "platform/dshow/interfaces.h"

namespace tessoma {

// Walks the collection's enumerator, handing each item as T to use(ComPtr<T>) before the next
// is fetched, so the items before a failing one have been used; an item without interface T
// fails with E_NOINTERFACE. An exception from use passes through.
template <typename T, typename Use>
[[nodiscard]] HRESULT ForEachCollectionItem(IUnknown* collection, Use&& use) {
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
    use(std::move(typed));
  }
}

// All items as T, in collection order; on a failure the items read so far.
template <typename T>
[[nodiscard]] HRESULT CollectionItems(IUnknown* collection, std::vector<ComPtr<T>>& items) {
  items.clear();
  return ForEachCollectionItem<T>(collection, [&](ComPtr<T> item) { items.push_back(std::move(item)); });
}

// The same, raising a failure as its HRESULT.
template <typename T>
std::vector<ComPtr<T>> CollectionItems(IUnknown* collection) {
  std::vector<ComPtr<T>> items;
  RaiseIfFailed(CollectionItems<T>(collection, items));
  return items;
}

}  // namespace tessoma
