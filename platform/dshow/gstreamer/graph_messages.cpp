/*
 * Collects a pipeline's errors and warnings in a bounded queue attached to it as qdata, and hands
 * them out in order of arrival. NoteGraphMessage builds the whole record first and takes the lock
 * only to append it. TakeGraphMessages empties the queue, so a message is delivered once. Unlike
 * the single record in graph_errors.cpp, later messages are kept too.
 */
#include "platform/dshow/gstreamer/graph_messages.h"

#include <deque>
#include <mutex>

#include "platform/com/text.h"
#include "platform/dshow/graph_messages.h"
#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/graph_errors.h"
#include "platform/dshow/gstreamer/out_params.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

namespace {

// A stalled window must not let a failing source grow the queue without end.
constexpr std::size_t kMaxKept = 500;

std::mutex g_lock;

GQuark QueueQuark() {
  static const GQuark quark = g_quark_from_static_string("tessoma-graph-messages");
  return quark;
}

using Queue = std::deque<GraphMessage>;

}  // namespace

void NoteGraphMessage(GstElement* pipeline, GstMessage* message) {
  const bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
  if (!isError && GST_MESSAGE_TYPE(message) != GST_MESSAGE_WARNING) return;
  gst::Error error;
  gst::String debug;
  if (isError)
    gst_message_parse_error(message, error.put(), debug.put());
  else
    gst_message_parse_warning(message, error.put(), debug.put());
  GraphMessage record;
  record.IsError = isError;
  if (GST_MESSAGE_SRC(message)) record.Filter = FromGst(FilterNameOf(pipeline, GST_MESSAGE_SRC(message)).c_str());
  if (error) {
    record.Domain = FromGst(g_quark_to_string(error->domain));
    record.Code = error->code;
    record.Text = FromGst(error->message ? error->message : "");
  }
  if (debug) record.Debug = FromGst(debug.get());
  std::lock_guard guard(g_lock);
  auto* queue = static_cast<Queue*>(g_object_get_qdata(G_OBJECT(pipeline), QueueQuark()));
  // The queue is made on the first message; from then on the pipeline owns it and deletes it
  // through the callback.
  if (!queue) {
    queue = new Queue();
    g_object_set_qdata_full(G_OBJECT(pipeline), QueueQuark(), queue, [](gpointer p) { delete static_cast<Queue*>(p); });
  }
  queue->push_back(std::move(record));
  // The oldest goes first: if nothing was taken, the 501st message pushes out the 1st and 500
  // stay.
  if (queue->size() > kMaxKept) queue->pop_front();
}

}  // namespace tessoma::dshow

namespace tessoma {

std::vector<GraphMessage> TakeGraphMessages(IUnknown* graph) {
  ComPtr<dshow::FilterGraph> manager = dshow::FilterGraph::From(graph);
  if (!manager) return {};
  std::lock_guard guard(dshow::g_lock);
  auto* queue = static_cast<dshow::Queue*>(g_object_get_qdata(G_OBJECT(manager->Pipeline()), dshow::QueueQuark()));
  if (!queue) return {};
  std::vector<GraphMessage> out(std::make_move_iterator(queue->begin()), std::make_move_iterator(queue->end()));
  // The records' contents were moved out, so the leftovers must go; the queue itself stays on the
  // pipeline for the next message.
  queue->clear();
  return out;
}

}  // namespace tessoma
