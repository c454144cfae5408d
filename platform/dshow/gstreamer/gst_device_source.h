// GstDeviceSource: a device the GStreamer device monitor found (a camera, a microphone, a
// sound output). Its filter is a bin around the element the device makes, with the
// element's pin ghosted as "Capture" (sources) or the audio renderer's input (sinks).
#pragma once
#include "platform/dshow/gstreamer/device_source.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

class GstDeviceSource final : public DeviceSource {
 public:
  GstDeviceSource(const CLSID& category, gst::Device device);

  std::u16string FriendlyName() const override;
  std::u16string DisplayName() const override;
  std::optional<std::u16string> Property(std::u16string_view name) const override;
  HRESULT CreateFilter(ComPtr<Filter>* filter) const override;

 protected:
  CLSID ClassId() const override;

 private:
  // The device's path in its own subsystem (a /dev node, a node name), when it says.
  std::optional<std::u16string> Path() const;

  gst::Device device_;
};

}  // namespace tessoma::dshow
