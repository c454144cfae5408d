/*
 * Flattens the caps an output pin offers into named formats with size ranges. Each caps structure
 * is expanded into its format names, and every name is paired with each width and height extent
 * found in that structure.
 */
#include "platform/dshow/capture_formats.h"

#include <gst/gst.h>

#include <algorithm>

#include "platform/com/text.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/offered_caps.h"
#include "platform/dshow/gstreamer/pin.h"
#include "platform/gst/handle.h"

namespace tessoma {

namespace {

// The names a format field carries: one, or each of a list.
std::vector<std::string> NamesOf(const GstStructure* s) {
  const char* media = gst_structure_get_name(s);
  // JPEG is named by its media type alone, before the "format" field is looked at.
  if (g_str_equal(media, "image/jpeg")) return {"MJPG"};
  const GValue* value = gst_structure_get_value(s, "format");
  std::vector<std::string> names;
  if (value && G_VALUE_HOLDS_STRING(value)) {
    names.emplace_back(g_value_get_string(value));
  } else if (value && GST_VALUE_HOLDS_LIST(value)) {
    for (guint i = 0; i < gst_value_list_get_size(value); ++i) {
      const GValue* item = gst_value_list_get_value(value, i);
      if (G_VALUE_HOLDS_STRING(item)) names.emplace_back(g_value_get_string(item));
    }
  }
  // Without a string format, as in video/x-h264 caps, the media type stands in, so a structure has
  // at least one name.
  if (names.empty()) names.emplace_back(media);
  return names;
}

}  // namespace

std::vector<CaptureFormat> GetCaptureFormats(IPin* ipin) {
  std::vector<CaptureFormat> formats;
  ComPtr<dshow::Pin> pin = dshow::Pin::From(ipin);
  if (!pin || pin->Direction() != PINDIR_OUTPUT) return formats;
  gst::Caps caps = dshow::OfferedCaps(*pin);
  if (!caps || gst_caps_is_any(caps.get())) return formats;
  for (guint i = 0; i < gst_caps_get_size(caps.get()); ++i) {
    const GstStructure* s = gst_caps_get_structure(caps.get(), i);
    for (const std::string& name : NamesOf(s))
      for (dshow::IntExtent w : dshow::IntExtentsOf(gst_structure_get_value(s, "width")))
        for (dshow::IntExtent h : dshow::IntExtentsOf(gst_structure_get_value(s, "height"))) {
          // Two names, two width extents and one height extent make 2 x 2 x 1 = 4 entries.
          const CaptureFormat format{FromUtf8(name), w.min, h.min, w.max, h.max};
          // A linear search keeps the first occurrence in place, which preserves the device's
          // order; a sorted set would lose it.
          if (std::find(formats.begin(), formats.end(), format) == formats.end()) formats.push_back(format);
        }
  }
  return formats;
}

}  // namespace tessoma
