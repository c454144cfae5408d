// What a capture pin offers, read the same way for listing its formats and for choosing a
// size: the caps with the device open, and a caps field's int values. Any thread that may
// change the device's state.
#pragma once
#include <gst/gst.h>

#include <vector>

#include "platform/gst/handle.h"

namespace tessoma::dshow {

class Pin;

// One int value (min == max) or a range.
struct IntExtent {
  int min = 0, max = 0;
};

// The values of an int field: one, each of a list, or a range as one entry.
[[nodiscard]] std::vector<IntExtent> IntExtentsOf(const GValue* value);

// What the pad offers with the device open: a closed device answers only its template, so a
// stopped device is opened (READY) for the query and closed again.
[[nodiscard]] gst::Caps OfferedCaps(Pin& pin);

}  // namespace tessoma::dshow
