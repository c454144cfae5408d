// AmCollection: an IAMCollection over a fixed, ordered list of information objects (filters,
// pins, registered filters), counted from 0. Caller's thread.
#pragma once
#include <memory>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

using ItemList = std::vector<ComPtr<IUnknown>>;

class AmCollection final : public ComObject<IAMCollection> {
 public:
  static ComPtr<AmCollection> Create(ItemList items);

  HRESULT get_Count(std::int32_t* plCount) override;
  HRESULT Item(std::int32_t lItem, IUnknown** ppUnk) override;
  HRESULT get__NewEnum(IUnknown** ppUnk) override;

 private:
  explicit AmCollection(ItemList items) : items_(std::make_shared<const ItemList>(std::move(items))) {}

  std::shared_ptr<const ItemList> items_;  // shared with the enumerators handed out
};

}  // namespace tessoma::dshow
