// The element factories of GStreamer's registry in the order the service lists them: by
// long name, then by name. Any thread.
#pragma once
#include <gst/gst.h>

#include <vector>

#include "platform/gst/handle.h"

namespace tessoma::dshow {

// Every element factory, or those of a listing type (encoders, ...) when one is given.
std::vector<gst::ElementFactory> ElementFactories(GstElementFactoryListType type = 0);

}  // namespace tessoma::dshow
