// Test seams of the filter-graph service: a failing GetState on one graph, and devices
// injected in-process in place of what the device monitor finds. For tests only; use them
// on the thread that uses the graph and the device enumerator.
#pragma once
#include <string>
#include <vector>

#include "platform/com/unknown.h"

namespace tessoma {

// Makes GetState of that graph manager fail with hr from now on; 0 clears it. The graph
// keeps changing state as asked; only the query fails.
void SetGetStateFailureForTesting(IUnknown* graph, HRESULT hr);

// A device as the device enumerator lists it. Its filter is a real GStreamer bin: one live
// test source per output pin, ghosted under the pin's name, so Render and Run work on it.
struct FakeDevice {
  std::u16string name;
  std::vector<std::u16string> outputPins = {u"Capture"};
  bool bindsToFilter = true;       // false: BindToObject fails
  bool bindsToPropertyBag = true;  // false: BindToStorage fails
  int width = 640;
  int height = 480;
  // The picture: a pattern name of GStreamer's test source ("smpte", "gradient", ...).
  std::string pattern = "smpte";
  // false: the source negotiates its format but never delivers a frame, so a graph with
  // it stays on its way to running (GetState keeps answering the intermediate code).
  bool deliversFrames = true;
};

// While alive, the devices of `category` are exactly `devices`, in that order. Scopes nest;
// the innermost one for a category wins.
class ScopedDevicesForTesting final {
 public:
  ScopedDevicesForTesting(const CLSID& category, std::vector<FakeDevice> devices);
  ~ScopedDevicesForTesting();
  ScopedDevicesForTesting(const ScopedDevicesForTesting&) = delete;
  ScopedDevicesForTesting& operator=(const ScopedDevicesForTesting&) = delete;

 private:
  CLSID category_;
  unsigned long id_;
};

}  // namespace tessoma
