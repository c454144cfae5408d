// VariantEnumerator: IEnumVARIANT over a shared, ordered item list, giving VT_UNKNOWN
// values in order. Caller's thread.
#pragma once
#include <cstddef>
#include <memory>

#include "platform/com/enumvariant.h"
#include "platform/dshow/gstreamer/amcollection.h"

namespace tessoma::dshow {

class VariantEnumerator final : public ComObject<IEnumVARIANT> {
 public:
  static ComPtr<VariantEnumerator> Create(std::shared_ptr<const ItemList> items, std::size_t position = 0);

  HRESULT Next(std::uint32_t celt, VARIANT* rgVar, std::uint32_t* pCeltFetched) override;
  HRESULT Skip(std::uint32_t celt) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumVARIANT** ppEnum) override;

 private:
  VariantEnumerator(std::shared_ptr<const ItemList> items, std::size_t position)
      : items_(std::move(items)), position_(position) {}

  std::shared_ptr<const ItemList> items_;
  std::size_t position_;
};

}  // namespace tessoma::dshow
