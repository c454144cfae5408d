// The queue of errors and warnings of each graph, kept on its pipeline for the window that
// shows them. Any thread.
#pragma once
#include <gst/gst.h>

namespace tessoma::dshow {

// Queues a GST_MESSAGE_ERROR or GST_MESSAGE_WARNING; other messages are ignored.
void NoteGraphMessage(GstElement* pipeline, GstMessage* message);

}  // namespace tessoma::dshow
