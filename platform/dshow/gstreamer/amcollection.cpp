/*
 * Serves count, indexed items and enumeration from one fixed list that the enumerators share.
 */
#include "platform/dshow/gstreamer/amcollection.h"

#include "platform/dshow/gstreamer/out_params.h"
#include "platform/dshow/gstreamer/variant_enumerator.h"

namespace tessoma::dshow {

ComPtr<AmCollection> AmCollection::Create(ItemList items) {
  return ComPtr<AmCollection>::Adopt(new AmCollection(std::move(items)));
}

HRESULT AmCollection::get_Count(std::int32_t* plCount) {
  if (!plCount) return E_POINTER;
  *plCount = static_cast<std::int32_t>(items_->size());
  return S_OK;
}

HRESULT AmCollection::Item(std::int32_t lItem, IUnknown** ppUnk) {
  if (!ppUnk) return E_POINTER;
  *ppUnk = nullptr;
  // With three items, 0 to 2 pass; -1 and 3 fail, and the caller's pointer stays null as set
  // above.
  if (lItem < 0 || static_cast<std::size_t>(lItem) >= items_->size()) return E_INVALIDARG;
  return PutUnknown(ppUnk, (*items_)[static_cast<std::size_t>(lItem)]);
}

HRESULT AmCollection::get__NewEnum(IUnknown** ppUnk) { return PutUnknown(ppUnk, VariantEnumerator::Create(items_)); }

}  // namespace tessoma::dshow
