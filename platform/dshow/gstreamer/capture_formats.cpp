#include "platform/dshow/capture_formats.h"

#include <gst/gst.h>

#include <algorithm>

#include "platform/com/text.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/pin.h"
#include "platform/gst/handle.h"

namespace tessoma {

namespace {

struct Extent {
  int min = 0, max = 0;
};

// The values of an int field: one, each of a list, or a range as one entry.
std::vector<Extent> ExtentsOf(const GValue* value) {
  std::vector<Extent> out;
  if (!value) return out;
  if (G_VALUE_HOLDS_INT(value)) {
    const int v = g_value_get_int(value);
    out.push_back({v, v});
  } else if (GST_VALUE_HOLDS_INT_RANGE(value)) {
    out.push_back({gst_value_get_int_range_min(value), gst_value_get_int_range_max(value)});
  } else if (GST_VALUE_HOLDS_LIST(value)) {
    for (guint i = 0; i < gst_value_list_get_size(value); ++i)
      for (Extent e : ExtentsOf(gst_value_list_get_value(value, i))) out.push_back(e);
  }
  return out;
}

// The names a format field carries: one, or each of a list.
std::vector<std::string> NamesOf(const GstStructure* s) {
  const char* media = gst_structure_get_name(s);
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
  if (names.empty()) names.emplace_back(media);
  return names;
}

// What the pad offers with the device open: a closed device answers only its template.
gst::Caps OfferedCaps(dshow::Pin& pin) {
  GstElement* element = pin.Owner().Element();
  GstState state = GST_STATE_NULL;
  gst_element_get_state(element, &state, nullptr, 0);
  const bool opened =
      state == GST_STATE_NULL && gst_element_set_state(element, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
  gst::Caps caps = pin.QueryCaps();
  if (opened) gst_element_set_state(element, GST_STATE_NULL);
  return caps;
}

}  // namespace

std::vector<CaptureFormat> GetCaptureFormats(IPin* ipin) {
  std::vector<CaptureFormat> formats;
  ComPtr<dshow::Pin> pin = dshow::Pin::From(ipin);
  if (!pin || pin->Direction() != PINDIR_OUTPUT) return formats;
  gst::Caps caps = OfferedCaps(*pin);
  if (!caps || gst_caps_is_any(caps.get())) return formats;
  for (guint i = 0; i < gst_caps_get_size(caps.get()); ++i) {
    const GstStructure* s = gst_caps_get_structure(caps.get(), i);
    for (const std::string& name : NamesOf(s))
      for (Extent w : ExtentsOf(gst_structure_get_value(s, "width")))
        for (Extent h : ExtentsOf(gst_structure_get_value(s, "height"))) {
          const CaptureFormat format{FromUtf8(name), w.min, h.min, w.max, h.max};
          if (std::find(formats.begin(), formats.end(), format) == formats.end()) formats.push_back(format);
        }
  }
  return formats;
}

}  // namespace tessoma
