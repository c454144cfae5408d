// Why a filter graph cannot go on, as text for the user: the first error one of its
// filters reported; and whether its video still moves. Any thread.
#pragma once
#include <cstdint>
#include <string>

#include "platform/com/unknown.h"

namespace tessoma {

// "<filter name>: <cause>" for the first error a filter of the graph reported since the
// graph was made or last stopped, for example
// "Tessoma Virtual Camera: Device "Tessoma Virtual Camera" was disconnected."; empty when
// there is none or `graph` is no graph manager of this service. While such an error
// stands, the graph's GetState fails with E_FAIL; Stop clears it.
std::u16string GetGraphErrorTextForUser(IUnknown* graph);

// Whether that error is a device that another program holds (a busy camera), which may
// come free again; false without an error.
bool IsGraphDeviceBusy(IUnknown* graph);

// Frames the graph's video renderer has received since it was made (the preview's frames,
// drawn or not); 0 without a renderer. A running graph whose count stands still delivers
// no video.
std::uint64_t GetGraphFramesArrived(IUnknown* graph);

}  // namespace tessoma
