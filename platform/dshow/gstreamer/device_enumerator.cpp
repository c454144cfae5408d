/*
 * Turns a category's sources from DeviceCatalog into monikers and hands them out through a
 * MonikerEnumerator. The list is taken at the call, so a device plugged in later shows up only in
 * a new enumerator.
 */
#include "platform/dshow/gstreamer/device_enumerator.h"

#include "platform/dshow/gstreamer/device_catalog.h"
#include "platform/dshow/gstreamer/device_moniker.h"
#include "platform/dshow/gstreamer/moniker_enumerator.h"

namespace tessoma::dshow {

HRESULT DeviceEnumerator::CreateInstance(const IID& riid, void** ppv) {
  return CreateAndQuery(new DeviceEnumerator(), riid, ppv);
}

HRESULT DeviceEnumerator::CreateClassEnumerator(const CLSID& clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                                std::uint32_t) {
  if (!ppEnumMoniker) return E_POINTER;
  *ppEnumMoniker = nullptr;
  auto monikers = std::make_shared<MonikerList>();
  for (auto& source : DeviceCatalog::DevicesIn(clsidDeviceClass))
    monikers->push_back(ComPtr<IMoniker>(DeviceMoniker::Create(source)));
  // S_FALSE passes SUCCEEDED, so a caller has to test for S_OK or a null pointer before using the
  // enumerator.
  if (monikers->empty()) return S_FALSE;
  *ppEnumMoniker = MonikerEnumerator::Create(std::move(monikers)).detach();
  return S_OK;
}

}  // namespace tessoma::dshow
