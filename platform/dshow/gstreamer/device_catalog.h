// DeviceCatalog: what each device category holds, in a stable order: devices from the
// GStreamer device monitor (video and audio inputs, audio outputs), element factories
// (compressors, legacy filters), or the devices a test injected for the category.
// Any thread.
#pragma once
#include <memory>
#include <vector>

#include "platform/com/comptr.h"
#include "platform/dshow/gstreamer/device_source.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/testing.h"

namespace tessoma::dshow {

using DeviceSources = std::vector<std::shared_ptr<const DeviceSource>>;

class DeviceCatalog final {
 public:
  // Probes the devices each time: cameras come and go.
  static DeviceSources DevicesIn(const CLSID& category);
  // The filter of the device of the origin's category with its display name, else of the
  // first one with its friendly name (an origin saved without a display name, or a device
  // that moved).
  static HRESULT CreateFilter(const DeviceOrigin& origin, ComPtr<Filter>* filter);

  // The test seam behind ScopedDevicesForTesting.
  static unsigned long PushFakes(const CLSID& category, std::vector<FakeDevice> devices);
  static void PopFakes(const CLSID& category, unsigned long id);
};

}  // namespace tessoma::dshow
