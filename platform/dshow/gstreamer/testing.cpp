/*
 * Test hooks into the graph and the device catalogue. The failure setter does nothing for an
 * object that is not a FilterGraph; fake devices last as long as their scope object, which removes
 * them by id.
 */
#include "platform/dshow/testing.h"

#include "platform/dshow/gstreamer/device_catalog.h"
#include "platform/dshow/gstreamer/filter_graph.h"

namespace tessoma {

void SetGetStateFailureForTesting(IUnknown* graph, HRESULT hr) {
  if (auto g = dshow::FilterGraph::From(graph)) g->SetGetStateFailure(hr);
}

ScopedDevicesForTesting::ScopedDevicesForTesting(const CLSID& category, std::vector<FakeDevice> devices)
    : category_(category), id_(dshow::DeviceCatalog::PushFakes(category, std::move(devices))) {}

ScopedDevicesForTesting::~ScopedDevicesForTesting() { dshow::DeviceCatalog::PopFakes(category_, id_); }

}  // namespace tessoma
