// How many frames a video sink has drawn, read from its own statistics; a GL sink is a bin
// around the base sink that counts. Any thread.
#pragma once
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

#include <cstdint>

#include "platform/gst/handle.h"

namespace tessoma::bench {

inline std::uint64_t Rendered(GstElement* sink) {
  GstElement* counter = sink;
  gst::Element inner;
  if (!GST_IS_BASE_SINK(sink) && GST_IS_BIN(sink)) {
    gst::Iterator it = gst::Iterator::Adopt(gst_bin_iterate_sinks(GST_BIN(sink)));
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(it.get(), &item) == GST_ITERATOR_OK)
      inner = gst::Element::Ref(GST_ELEMENT(g_value_get_object(&item)));
    g_value_unset(&item);
    counter = inner.get();
  }
  if (!counter) return 0;
  GstStructure* raw = nullptr;
  g_object_get(counter, "stats", &raw, nullptr);
  gst::Structure stats = gst::Structure::Adopt(raw);
  guint64 rendered = 0;
  if (stats) gst_structure_get_uint64(stats.get(), "rendered", &rendered);
  return rendered;
}

}  // namespace tessoma::bench
