// DeviceMoniker: IMoniker of one device category entry. Binding makes a new filter for the
// device each time, or its property bag. Caller's thread.
#pragma once
#include <memory>

#include "platform/com/classtable.h"
#include "platform/com/comptr.h"
#include "platform/dshow/gstreamer/device_source.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

class DeviceMoniker final : public ComObject<IMoniker> {
 public:
  static ComPtr<DeviceMoniker> Create(std::shared_ptr<const DeviceSource> source);

  // IID_IBaseFilter (or any interface the filter answers): a new filter for the device.
  HRESULT BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, const IID& riidResult, void** ppvResult) override;
  // IID_IPropertyBag: the device's names; MK_E_NOSTORAGE when it has no bag.
  HRESULT BindToStorage(IBindCtx* pbc, IMoniker* pmkToLeft, const IID& riid, void** ppvObj) override;
  HRESULT GetDisplayName(IBindCtx* pbc, IMoniker* pmkToLeft, char16_t** ppszDisplayName) override;

 private:
  explicit DeviceMoniker(std::shared_ptr<const DeviceSource> source) : source_(std::move(source)) {}

  std::shared_ptr<const DeviceSource> source_;
};

}  // namespace tessoma::dshow
