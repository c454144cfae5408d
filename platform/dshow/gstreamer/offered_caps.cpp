/*
 * Reads a pin's formats with its device open, and flattens an int caps field into extents.
 */
#include "platform/dshow/gstreamer/offered_caps.h"

#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/pin.h"

namespace tessoma::dshow {

std::vector<IntExtent> IntExtentsOf(const GValue* value) {
  std::vector<IntExtent> out;
  if (!value) return out;
  if (G_VALUE_HOLDS_INT(value)) {
    // A list is flattened by recursion: {640, 1280} gives {640,640} and {1280,1280}. Null and
    // other value types give no entries.
    const int v = g_value_get_int(value);
    out.push_back({v, v});
  } else if (GST_VALUE_HOLDS_INT_RANGE(value)) {
    out.push_back({gst_value_get_int_range_min(value), gst_value_get_int_range_max(value)});
  } else if (GST_VALUE_HOLDS_LIST(value)) {
    for (guint i = 0; i < gst_value_list_get_size(value); ++i)
      for (IntExtent e : IntExtentsOf(gst_value_list_get_value(value, i))) out.push_back(e);
  }
  return out;
}

gst::Caps OfferedCaps(Pin& pin) {
  GstElement* element = pin.Owner().Element();
  GstState state = GST_STATE_NULL;
  // The zero timeout reads the state without waiting for a pending change.
  gst_element_get_state(element, &state, nullptr, 0);
  // True only when this call opened the device, so one already in use is not closed below.
  const bool opened =
      state == GST_STATE_NULL && gst_element_set_state(element, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
  gst::Caps caps = pin.QueryCaps();
  if (opened) gst_element_set_state(element, GST_STATE_NULL);
  return caps;
}

}  // namespace tessoma::dshow
