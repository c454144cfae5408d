// DevicePropertyBag: IPropertyBag of a device: "FriendlyName", "CLSID" and, for devices
// with one, "DevicePath", each as VT_BSTR. Reading any other name fails with
// E_PROPERTY_NOT_FOUND; the bag is read-only. Caller's thread.
#pragma once
#include <memory>

#include "platform/com/comptr.h"
#include "platform/dshow/gstreamer/device_source.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

class DevicePropertyBag final : public ComObject<IPropertyBag> {
 public:
  static ComPtr<DevicePropertyBag> Create(std::shared_ptr<const DeviceSource> source);

  HRESULT Read(const char16_t* pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) override;
  HRESULT Write(const char16_t* pszPropName, VARIANT* pVar) override;

 private:
  explicit DevicePropertyBag(std::shared_ptr<const DeviceSource> source) : source_(std::move(source)) {}

  std::shared_ptr<const DeviceSource> source_;
};

}  // namespace tessoma::dshow
