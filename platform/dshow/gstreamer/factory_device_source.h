// FactoryDeviceSource: a registered element factory listed in a category without devices of
// its own (compressors, the legacy filter category). Its filter is a new element.
#pragma once
#include "platform/dshow/gstreamer/device_source.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

class FactoryDeviceSource final : public DeviceSource {
 public:
  FactoryDeviceSource(const CLSID& category, gst::ElementFactory factory);

  std::u16string FriendlyName() const override;
  std::u16string DisplayName() const override;
  HRESULT CreateFilter(ComPtr<Filter>* filter) const override;

 protected:
  CLSID ClassId() const override;

 private:
  gst::ElementFactory factory_;
};

}  // namespace tessoma::dshow
