// The frame size a capture device delivers on its output pin: what it offers, and asking it
// for one before the pin is rendered (the service's form of a stream configuration).
// User-interface thread, like the graph.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/dshow/interfaces.h"

namespace tessoma {

// A size the pin offers; a device that takes any size in a range says so with Min < Max.
struct CaptureFrameSize {
  std::int32_t MinWidth = 0, MaxWidth = 0;
  std::int32_t MinHeight = 0, MaxHeight = 0;
  [[nodiscard]] bool Holds(std::int32_t width, std::int32_t height) const {
    return width >= MinWidth && width <= MaxWidth && height >= MinHeight && height <= MaxHeight;
  }
  friend bool operator==(const CaptureFrameSize&, const CaptureFrameSize&) = default;
};

// The sizes an output pin of a device filter offers, each once, in the order the device
// lists them; the device is opened for the question when it is not yet. Empty for a pin
// that is not ours or offers no video.
[[nodiscard]] std::vector<CaptureFrameSize> GetCaptureFrameSizes(IPin* pin);

// From now on the pin delivers frames of this size only, in whichever of its formats the
// rest of the graph takes; call before the pin is rendered. VFW_E_INVALIDMEDIATYPE when
// the pin offers no such size, VFW_E_ALREADY_CONNECTED once it is connected, E_POINTER for
// no pin of ours.
HRESULT SetCaptureFrameSize(IPin* pin, std::int32_t width, std::int32_t height);

}  // namespace tessoma
