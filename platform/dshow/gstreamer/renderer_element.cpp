/*
 * Wraps the C++ VideoRenderer in a GObject type so that GStreamer can create it by factory name.
 * The instance is a bin that owns its core: init creates it, finalize deletes it, and the
 * overridden virtual functions pass window requests and the stop transition to it before or after
 * the parent class does its part. RendererOf leads back from an element to the core.
 */
#include "platform/dshow/gstreamer/renderer_element.h"

#include "platform/dshow/gstreamer/video_renderer.h"

namespace {

// GObject allocates this as plain memory and runs no C++ constructor, so the core is held by
// pointer. The GstBin must stay first, since the casts between element and struct rely on it.
struct TessomaVideoRenderer {
  GstBin parent;
  tessoma::dshow::VideoRenderer* core;
};

struct TessomaVideoRendererClass {
  GstBinClass parent_class;
};

GType tessoma_video_renderer_get_type();
// Generates the get_type function and the parent_class pointer used below, and ties in init and
// class_init by their names.
G_DEFINE_TYPE(TessomaVideoRenderer, tessoma_video_renderer, GST_TYPE_BIN)

GstStaticPadTemplate inputTemplate = GST_STATIC_PAD_TEMPLATE(tessoma::dshow::kRendererInputName, GST_PAD_SINK,
                                                             GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-raw"));

void tessoma_video_renderer_init(TessomaVideoRenderer* self) {
  self->core = new tessoma::dshow::VideoRenderer(GST_BIN(self));
}

void tessoma_video_renderer_finalize(GObject* object) {
  auto* self = reinterpret_cast<TessomaVideoRenderer*>(object);
  delete self->core;
  self->core = nullptr;
  // Chaining up is required: the parent frees the rest of the instance.
  G_OBJECT_CLASS(tessoma_video_renderer_parent_class)->finalize(object);
}

// Window sinks ask for their window on the bus, from their streaming thread; the answer
// is given at once, before the sink would make a window of its own.
void tessoma_video_renderer_handle_message(GstBin* bin, GstMessage* message) {
  auto* self = reinterpret_cast<TessomaVideoRenderer*>(bin);
  // An answered request ends here. This function owns the message, so it must unref what it does
  // not pass on.
  if (self->core && self->core->AnswerWindowRequest(message)) {
    gst_message_unref(message);
    return;
  }
  GST_BIN_CLASS(tessoma_video_renderer_parent_class)->handle_message(bin, message);
}

GstStateChangeReturn tessoma_video_renderer_change_state(GstElement* element, GstStateChange transition) {
  // The parent goes first, so the child elements have already left PAUSED when the core is told to
  // drop what is queued.
  const GstStateChangeReturn result =
      GST_ELEMENT_CLASS(tessoma_video_renderer_parent_class)->change_state(element, transition);
  auto* self = reinterpret_cast<TessomaVideoRenderer*>(element);
  if (transition == GST_STATE_CHANGE_PAUSED_TO_READY && result != GST_STATE_CHANGE_FAILURE && self->core)
    self->core->Stopped();
  return result;
}

void tessoma_video_renderer_class_init(TessomaVideoRendererClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = tessoma_video_renderer_finalize;
  GST_ELEMENT_CLASS(klass)->change_state = tessoma_video_renderer_change_state;
  GST_BIN_CLASS(klass)->handle_message = tessoma_video_renderer_handle_message;
  auto* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element, &inputTemplate);
  gst_element_class_set_static_metadata(element, tessoma::dshow::kRendererLongName, "Sink/Video",
                                        "Renders video and keeps the latest frame for the graph's video controls",
                                        "Tessoma");
}

}  // namespace

namespace tessoma::dshow {

void RegisterRendererElement() {
  // Rank NONE keeps automatic element selection from picking the renderer; it has to be asked for
  // by name.
  gst_element_register(nullptr, kRendererFactoryName, GST_RANK_NONE, tessoma_video_renderer_get_type());
}

VideoRenderer* RendererOf(GstElement* element) {
  // The type check must precede the cast, which would otherwise read core from an unrelated
  // struct.
  if (!element || !G_TYPE_CHECK_INSTANCE_TYPE(element, tessoma_video_renderer_get_type())) return nullptr;
  return reinterpret_cast<TessomaVideoRenderer*>(element)->core;
}

}  // namespace tessoma::dshow
