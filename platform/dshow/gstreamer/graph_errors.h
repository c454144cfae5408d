// The first error each graph's elements posted, kept on its pipeline until the graph is
// stopped: a graph whose camera failed must not look healthy to GetState, and the user
// should learn which device failed and why. Any thread (errors arrive on streaming threads).
#pragma once
#include <gst/gst.h>

#include <string>

namespace tessoma::dshow {

// Keeps `error` (a GST_MESSAGE_ERROR) unless the pipeline holds one already: later errors
// usually follow from the first ("Internal data stream error").
// The name of the pipeline's direct child that `object` is, or lies inside of: the filter;
// empty when it lies in none.
[[nodiscard]] std::string FilterNameOf(GstElement* pipeline, GstObject* object);

void NoteGraphError(GstElement* pipeline, GstMessage* error);
void ClearGraphError(GstElement* pipeline);
[[nodiscard]] bool HasGraphError(GstElement* pipeline);
// "<filter name>: <message>", or the message alone when no filter of the pipeline posted
// it; empty without an error.
[[nodiscard]] std::u16string GraphErrorText(GstElement* pipeline);
// Whether that error is a device held by another program (GST_RESOURCE_ERROR_BUSY).
[[nodiscard]] bool GraphErrorIsBusyDevice(GstElement* pipeline);

}  // namespace tessoma::dshow
