/*
 * Presents a DeviceSource as a COM moniker: both bind calls and the display name are answered from
 * the shared source, and the bind context and left moniker are ignored.
 */
#include "platform/dshow/gstreamer/device_moniker.h"

#include "platform/dshow/gstreamer/device_property_bag.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/out_params.h"

namespace tessoma::dshow {

ComPtr<DeviceMoniker> DeviceMoniker::Create(std::shared_ptr<const DeviceSource> source) {
  return ComPtr<DeviceMoniker>::Adopt(new DeviceMoniker(std::move(source)));
}

HRESULT DeviceMoniker::BindToObject(IBindCtx*, IMoniker*, const IID& riidResult, void** ppvResult) {
  if (!ppvResult) return E_POINTER;
  *ppvResult = nullptr;
  ComPtr<Filter> filter;
  HRESULT hr = source_->CreateFilter(&filter);
  if (FAILED(hr)) return hr;
  // The caller gets its own reference from the query; the local one ends here, also when the
  // interface is not supported.
  return filter->QueryInterface(riidResult, ppvResult);
}

HRESULT DeviceMoniker::BindToStorage(IBindCtx*, IMoniker*, const IID& riid, void** ppvObj) {
  if (!ppvObj) return E_POINTER;
  *ppvObj = nullptr;
  if (!source_->HasPropertyBag()) return MK_E_NOSTORAGE;
  return CreateAndQuery(DevicePropertyBag::Create(source_).detach(), riid, ppvObj);
}

// DeviceCatalog::CreateFilter matches this text first, so a saved display name leads back to the
// device.
HRESULT DeviceMoniker::GetDisplayName(IBindCtx*, IMoniker*, char16_t** ppszDisplayName) {
  return PutTaskString(ppszDisplayName, source_->DisplayName());
}

}  // namespace tessoma::dshow
