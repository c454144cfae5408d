// FakeDeviceSource: a device injected by a test (ScopedDevicesForTesting). Its filter is a
// real bin with one live test source per output pin, so it renders and runs like a camera.
#pragma once
#include "platform/dshow/gstreamer/device_source.h"
#include "platform/dshow/testing.h"

namespace tessoma::dshow {

class FakeDeviceSource final : public DeviceSource {
 public:
  FakeDeviceSource(const CLSID& category, FakeDevice device, std::size_t position);

  std::u16string FriendlyName() const override { return device_.name; }
  std::u16string DisplayName() const override;
  bool HasPropertyBag() const override { return device_.bindsToPropertyBag; }
  HRESULT CreateFilter(ComPtr<Filter>* filter) const override;

 protected:
  CLSID ClassId() const override;

 private:
  FakeDevice device_;
  std::size_t position_;
};

}  // namespace tessoma::dshow
