// The media type of a connection as the graph reports it: major type and subtype GUIDs from
// the format (caps) the link carries or will carry. Any thread.
#pragma once
#include <gst/gst.h>

#include "platform/com/guid.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

struct MediaType {
  GUID major;
  GUID subtype;
};

// From the first structure of the caps: video/* and image/* are video, audio/* audio,
// anything else a byte stream. Raw formats give their FOURCC or RGB subtype.
MediaType MediaTypeOf(GstCaps* caps);

// The caps negotiated on a linked pad, else what its link can carry; empty when unlinked.
gst::Caps ConnectionCaps(GstPad* pad);

}  // namespace tessoma::dshow
