/*
 * Completes a connection by adding the filters it lacks: a decoder when the source is compressed,
 * then converters, and for rendering a sink. A cursor, `from`, names the free output pin the next
 * filter links to and moves on with each append. Added filters are recorded, and the destructor
 * takes them out of the graph again unless Finish has seen a success, so a failed attempt leaves
 * none of them behind.
 */
#include "platform/dshow/gstreamer/chain_builder.h"

#include <gst/gst.h>

#include <cstring>

#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/pin.h"
#include "platform/dshow/gstreamer/renderer_element.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

namespace {

bool Offers(GstCaps* caps, const char* wanted) {
  gst::Caps filter = gst::Caps::Adopt(gst_caps_from_string(wanted));
  return gst_caps_can_intersect(caps, filter.get());
}

// Linked pins are passed over; null means the filter has no free pin in that direction.
Pin* FirstPin(Filter& filter, PIN_DIRECTION direction) {
  for (Pin* pin : filter.Pins())
    if (pin->Direction() == direction && !pin->IsLinked()) return pin;
  return nullptr;
}

// The best-ranked decoder that takes what the pad offers and gives raw media.
gst::ElementFactory FindDecoder(GstCaps* offered, const char* raw) {
  gst::FeatureList decoders =
      gst::FeatureList::Adopt(gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER, GST_RANK_MARGINAL));
  GList* fitting = gst_element_factory_list_filter(decoders.get(), offered, GST_PAD_SINK, FALSE);
  // The sort works on the list itself, so only its result is owned. Highest rank comes first,
  // which makes the first match below the best one.
  gst::FeatureList fit = gst::FeatureList::Adopt(g_list_sort(fitting, gst_plugin_feature_rank_compare_func));
  gst::Caps rawCaps = gst::Caps::Adopt(gst_caps_from_string(raw));
  for (GList* l = fit.get(); l; l = l->next) {
    auto* factory = GST_ELEMENT_FACTORY(l->data);
    if (gst_element_factory_can_src_any_caps(factory, rawCaps.get())) return gst::ElementFactory::Ref(factory);
  }
  return nullptr;
}

}  // namespace

ChainBuilder::~ChainBuilder() {
  if (keep_) return;
  // Last added goes first, so the chain is taken down from its far end.
  for (auto it = added_.rbegin(); it != added_.rend(); ++it) graph_.Remove(**it);
}

HRESULT ChainBuilder::Finish(HRESULT hr) {
  keep_ = SUCCEEDED(hr);
  return hr;
}

HRESULT ChainBuilder::CheckFree(Pin& out) const {
  if (out.Direction() != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
  if (out.IsLinked()) return VFW_E_ALREADY_CONNECTED;
  return S_OK;
}

ChainBuilder::Media ChainBuilder::MediaOf(const Pin& pin) {
  gst::Caps caps = pin.QueryCaps();
  if (!caps || gst_caps_is_empty(caps.get())) return Media::kOther;
  if (gst_caps_is_any(caps.get())) return Media::kVideo;  // nothing known yet: try a picture
  bool audio = false;
  for (guint i = 0; i < gst_caps_get_size(caps.get()); ++i) {
    const char* name = gst_structure_get_name(gst_caps_get_structure(caps.get(), i));
    if (g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/")) return Media::kVideo;
    // The walk continues after audio is found, because a later video structure still wins.
    audio = audio || g_str_has_prefix(name, "audio/");
  }
  return audio ? Media::kAudio : Media::kOther;
}

HRESULT ChainBuilder::AppendFilter(Pin*& from, Filter& filter) {
  HRESULT hr = graph_.Add(filter, nullptr);
  if (FAILED(hr)) return hr;
  // Recorded before linking, so a filter that then fails to link is removed as well.
  added_.push_back(ComPtr<Filter>(&filter));
  Pin* in = FirstPin(filter, PINDIR_INPUT);
  if (!in) return VFW_E_CANNOT_CONNECT;
  if (FAILED(hr = graph_.LinkPins(*from, *in))) return hr;
  from = FirstPin(filter, PINDIR_OUTPUT);  // none for a sink
  return S_OK;
}

HRESULT ChainBuilder::Append(Pin*& from, const char* factoryName) {
  ComPtr<Filter> filter = Filter::FromFactoryName(factoryName);
  if (!filter) return VFW_E_CANNOT_RENDER;
  return AppendFilter(from, *filter);
}

// On success `from` is a pin that gives raw media, or is unchanged when no decoder was added.
// Callers go through MediaOf first, which turns away null and empty caps.
HRESULT ChainBuilder::DecodeIfNeeded(Pin*& from, Media media) {
  const char* raw = media == Media::kVideo ? "video/x-raw" : "audio/x-raw";
  gst::Caps offered = from->QueryCaps();
  if (gst_caps_is_any(offered.get())) return S_OK;
  const bool rawOffered = Offers(offered.get(), raw);
  // A device lists the format it is in first (a webcam left in MJPEG): that one is decoded
  // rather than the device asked to change to a raw format it also offers.
  gst::Caps preferred = gst::Caps::Adopt(gst_caps_copy_nth(offered.get(), 0));
  if (rawOffered && Offers(preferred.get(), raw)) return S_OK;
  // A webcam listing image/jpeg first and video/x-raw second gets a JPEG decoder; if none is
  // installed, its raw format serves. With no raw format at all, any offered format may be
  // decoded, and finding no decoder is a failure.
  gst::ElementFactory decoder = FindDecoder(rawOffered ? preferred.get() : offered.get(), raw);
  if (!decoder) return rawOffered ? S_OK : VFW_E_CANNOT_RENDER;
  ComPtr<Filter> filter = Filter::FromFactory(decoder.get());
  if (!filter) return VFW_E_CANNOT_RENDER;
  HRESULT hr = AppendFilter(from, *filter);
  // A decoder without a free output pin leaves `from` null, which the next append would
  // dereference.
  if (SUCCEEDED(hr) && !from) hr = VFW_E_CANNOT_RENDER;
  return hr;
}

HRESULT ChainBuilder::Render(Pin& out) {
  HRESULT hr = CheckFree(out);
  if (FAILED(hr)) return hr;
  graph_.PrepareForNegotiation();
  Media media = MediaOf(out);
  // Returning without Finish is fine here, as no filter has been added yet.
  if (media == Media::kOther) return VFW_E_CANNOT_RENDER;
  Pin* from = &out;
  if (FAILED(hr = DecodeIfNeeded(from, media))) return Finish(hr);
  if (media == Media::kVideo) return Finish(Append(from, kRendererFactoryName));
  if (FAILED(hr = Append(from, "audioconvert")) || FAILED(hr = Append(from, "audioresample"))) return Finish(hr);
  gst::ElementFactory autoSink = gst::ElementFactory::Adopt(gst_element_factory_find("autoaudiosink"));
  // Without autoaudiosink the chain still ends in a sink, but plays no sound.
  return Finish(Append(from, autoSink ? "autoaudiosink" : "fakesink"));
}

HRESULT ChainBuilder::Connect(Pin& out, Pin& in) {
  HRESULT direct = graph_.LinkPins(out, in);
  // Only a lack of common formats is worth a longer chain; success and other failures go straight
  // back.
  if (direct != VFW_E_NO_ACCEPTABLE_TYPES) return direct;
  graph_.PrepareForNegotiation();
  Media media = MediaOf(out);
  if (media == Media::kOther) return direct;
  Pin* from = &out;
  HRESULT hr = DecodeIfNeeded(from, media);
  if (SUCCEEDED(hr)) hr = Append(from, media == Media::kVideo ? "videoconvert" : "audioconvert");
  if (SUCCEEDED(hr)) hr = Append(from, media == Media::kVideo ? "videoscale" : "audioresample");
  if (SUCCEEDED(hr)) hr = from ? graph_.LinkPins(*from, in) : VFW_E_CANNOT_CONNECT;
  // When the chain fails too, the caller gets the direct attempt's code, not that of some filter
  // it never asked for.
  return Finish(SUCCEEDED(hr) ? hr : direct);
}

}  // namespace tessoma::dshow
