/*
 * Walks a shared, unchanging list of monikers with a position of its own; Next and Skip advance
 * it, Reset rewinds it, and Clone starts another walk from the same place.
 */
#include "platform/dshow/gstreamer/moniker_enumerator.h"

#include <algorithm>

namespace tessoma::dshow {

ComPtr<MonikerEnumerator> MonikerEnumerator::Create(std::shared_ptr<const MonikerList> monikers,
                                                    std::size_t position) {
  return ComPtr<MonikerEnumerator>::Adopt(new MonikerEnumerator(std::move(monikers), position));
}

HRESULT MonikerEnumerator::Next(std::uint32_t celt, IMoniker** rgelt, std::uint32_t* pceltFetched) {
  if (celt && !rgelt) return E_POINTER;
  // Without a count the caller could not tell how many of several slots were filled.
  if (celt > 1 && !pceltFetched) return E_POINTER;
  std::uint32_t fetched = 0;
  while (fetched < celt && position_ < monikers_->size()) {
    IMoniker* moniker = (*monikers_)[position_++].get();
    // The caller owns a reference to each moniker it receives, and the list keeps its own.
    moniker->AddRef();
    rgelt[fetched++] = moniker;
  }
  if (pceltFetched) *pceltFetched = fetched;
  // With three monikers and position 2, Next(2) stores one, reports 1 and returns S_FALSE.
  return fetched == celt ? S_OK : S_FALSE;
}

HRESULT MonikerEnumerator::Skip(std::uint32_t celt) {
  std::size_t left = monikers_->size() - position_;
  position_ += std::min<std::size_t>(celt, left);
  return celt <= left ? S_OK : S_FALSE;
}

HRESULT MonikerEnumerator::Reset() {
  position_ = 0;
  return S_OK;
}

HRESULT MonikerEnumerator::Clone(IEnumMoniker** ppenum) {
  if (!ppenum) return E_POINTER;
  *ppenum = Create(monikers_, position_).detach();
  return S_OK;
}

}  // namespace tessoma::dshow
