// The formats a capture device offers on an output pin, as a device lists them: each format
// with the frame sizes it comes in. Asked of a closed device, the device is opened for the
// question and closed again. User-interface thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dshow/interfaces.h"

namespace tessoma {

struct CaptureFormat {
  std::u16string Format;  // "YUY2", "I420", "MJPG", ...; other media the type's name
  // One size when the two agree; a range the device scales within otherwise.
  std::int32_t MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
  bool operator==(const CaptureFormat&) const = default;
};

// In the order the device lists them, each format and size once; empty for a pin that is not
// an output pin of this service or that offers anything at all.
[[nodiscard]] std::vector<CaptureFormat> GetCaptureFormats(IPin* pin);

}  // namespace tessoma
