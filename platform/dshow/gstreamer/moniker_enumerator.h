// MonikerEnumerator: IEnumMoniker over the monikers of one category listing, in order.
// Caller's thread.
#pragma once
#include <memory>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

using MonikerList = std::vector<ComPtr<IMoniker>>;

class MonikerEnumerator final : public ComObject<IEnumMoniker> {
 public:
  static ComPtr<MonikerEnumerator> Create(std::shared_ptr<const MonikerList> monikers, std::size_t position = 0);

  HRESULT Next(std::uint32_t celt, IMoniker** rgelt, std::uint32_t* pceltFetched) override;
  HRESULT Skip(std::uint32_t celt) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumMoniker** ppenum) override;

 private:
  MonikerEnumerator(std::shared_ptr<const MonikerList> monikers, std::size_t position)
      : monikers_(std::move(monikers)), position_(position) {}

  // Clones share this list instead of copying it, and it lives as long as the last enumerator. It
  // is const because other enumerators may be walking it.
  std::shared_ptr<const MonikerList> monikers_;
  // Index of the next moniker to hand out. It must not start beyond the list's size, since Skip
  // subtracts it from that size.
  std::size_t position_;
};

}  // namespace tessoma::dshow
