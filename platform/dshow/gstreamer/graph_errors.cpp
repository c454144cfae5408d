/*
 * Keeps one error record per pipeline, attached to it as qdata, and turns it into text and status.
 * The first error noted stays until ClearGraphError removes it, so that call must come before a
 * new one can be recorded. One mutex covers each access to a record, and readers hand out copies,
 * not pointers. The functions in tessoma find the FilterGraph behind an IUnknown and answer empty,
 * false or zero when there is none.
 */
#include "platform/dshow/gstreamer/graph_errors.h"

#include <memory>
#include <mutex>

#include "platform/com/text.h"
#include "platform/dshow/graph_errors.h"
#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

namespace {

struct GraphError {
  std::string filter;   // the pipeline's child that holds the failing element
  std::string message;  // the error's text for users
  bool busy = false;    // a device that another program holds
};

// Guards the error records of all pipelines; they change rarely.
std::mutex g_lock;

GQuark ErrorQuark() {
  static const GQuark quark = g_quark_from_static_string("tessoma-graph-error");
  return quark;
}

}  // namespace

// Climbs through the parents until the next one up is the pipeline, so an error from an element
// nested in a bin gives the bin's name. The pipeline itself climbs past the top and gives an empty
// string. Each parent is held by its own reference during the climb.
std::string FilterNameOf(GstElement* pipeline, GstObject* object) {
  gst::Object current = gst::Object::Ref(object);
  while (current) {
    gst::Object parent = gst::Object::Adopt(gst_object_get_parent(current.get()));
    if (parent.get() == GST_OBJECT(pipeline)) {
      gst::String name = gst::String::Adopt(gst_object_get_name(current.get()));
      return name ? name.get() : "";
    }
    current = std::move(parent);
  }
  return {};
}


void NoteGraphError(GstElement* pipeline, GstMessage* error) {
  if (GST_MESSAGE_TYPE(error) != GST_MESSAGE_ERROR) return;
  gst::Error parsed;
  gst_message_parse_error(error, parsed.put(), nullptr);
  auto record = std::make_unique<GraphError>();
  record->filter = GST_MESSAGE_SRC(error) ? FilterNameOf(pipeline, GST_MESSAGE_SRC(error)) : "";
  record->message = parsed && parsed->message ? parsed->message : "";
  record->busy = parsed && g_error_matches(parsed.get(), GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY);
  std::lock_guard guard(g_lock);
  // The unique_ptr still owns the new record here, so a later error is freed on return. After the
  // release below the pipeline owns it, and the callback deletes it.
  if (g_object_get_qdata(G_OBJECT(pipeline), ErrorQuark())) return;
  g_object_set_qdata_full(G_OBJECT(pipeline), ErrorQuark(), record.release(),
                          [](gpointer p) { delete static_cast<GraphError*>(p); });
}

void ClearGraphError(GstElement* pipeline) {
  std::lock_guard guard(g_lock);
  // Stealing takes the record off without running its destroy callback, so it must be deleted
  // here; with no record this deletes null, which does nothing.
  delete static_cast<GraphError*>(g_object_steal_qdata(G_OBJECT(pipeline), ErrorQuark()));
}

bool HasGraphError(GstElement* pipeline) {
  std::lock_guard guard(g_lock);
  return g_object_get_qdata(G_OBJECT(pipeline), ErrorQuark()) != nullptr;
}

std::u16string GraphErrorText(GstElement* pipeline) {
  std::lock_guard guard(g_lock);
  const auto* record = static_cast<const GraphError*>(g_object_get_qdata(G_OBJECT(pipeline), ErrorQuark()));
  if (!record) return {};
  if (record->filter.empty()) return FromUtf8(record->message);
  return FromUtf8(record->filter + ": " + record->message);
}

bool GraphErrorIsBusyDevice(GstElement* pipeline) {
  std::lock_guard guard(g_lock);
  const auto* record = static_cast<const GraphError*>(g_object_get_qdata(G_OBJECT(pipeline), ErrorQuark()));
  return record && record->busy;
}

}  // namespace tessoma::dshow

namespace tessoma {

std::u16string GetGraphErrorTextForUser(IUnknown* graph) {
  ComPtr<dshow::FilterGraph> manager = dshow::FilterGraph::From(graph);
  return manager ? dshow::GraphErrorText(manager->Pipeline()) : std::u16string();
}

}  // namespace tessoma

namespace tessoma {

bool IsGraphDeviceBusy(IUnknown* graph) {
  ComPtr<dshow::FilterGraph> manager = dshow::FilterGraph::From(graph);
  return manager && dshow::GraphErrorIsBusyDevice(manager->Pipeline());
}

std::uint64_t GetGraphFramesArrived(IUnknown* graph) {
  ComPtr<dshow::FilterGraph> manager = dshow::FilterGraph::From(graph);
  dshow::VideoRenderer* renderer = manager ? manager->Renderer() : nullptr;
  // Zero is also the answer without a graph or a renderer, so it does not prove that a renderer is
  // waiting.
  return renderer ? renderer->FramesArrived() : 0;
}

}  // namespace tessoma
