// The text-form view of filters and pins, and launch lines read by GStreamer's parser.
#include "platform/dshow/graph_text.h"

#include <gst/gst.h>

#include <algorithm>

#include "platform/com/text.h"
#include "platform/dshow/gstreamer/changed_properties.h"
#include "platform/dshow/gstreamer/element_properties.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/out_params.h"
#include "platform/dshow/gstreamer/pin.h"
#include "platform/dshow/gstreamer/renderer_element.h"
#include "platform/gst/handle.h"

namespace tessoma {

namespace {

// What a standalone gst-launch-1.0 builds in place of the renderer registered only here: it
// takes raw video and shows it in a window of its own, as the renderer does unowned.
constexpr char16_t kStandaloneRenderer[] = u"autovideosink";

std::vector<FilterSetting> SettingsOf(GstElement* element) {
  std::vector<FilterSetting> out;
  for (const auto& [name, value] : dshow::ChangedProperties(element))
    out.push_back({dshow::FromGst(name.c_str()), dshow::FromGst(value.c_str())});
  return out;
}

std::u16string FactoryOf(GstElement* element) {
  GstElementFactory* factory = element ? gst_element_get_factory(element) : nullptr;
  return factory ? dshow::FromGst(GST_OBJECT_NAME(factory)) : std::u16string();
}

}  // namespace

HRESULT DescribeFilter(IBaseFilter* filter, FilterDescription* description) {
  if (!description) return E_POINTER;
  ComPtr<dshow::Filter> own = dshow::Filter::From(filter);
  if (!own) return E_INVALIDARG;
  gst::Element element = own->PropertyElement();
  description->Factory = FactoryOf(element.get());
  description->StandaloneFactory =
      dshow::RendererOf(element.get()) ? std::u16string(kStandaloneRenderer) : description->Factory;
  description->Settings = SettingsOf(element.get());
  return S_OK;
}

std::u16string PinPadName(IPin* pin) {
  ComPtr<dshow::Pin> own = dshow::Pin::From(pin);
  if (!own) return {};
  // A device's pin is a ghost of its element's pad; a launch line names the element's own.
  // An element that is a bin itself (the renderer) has its ghost pads as its own pads.
  GstPad* pad = own->Pad();
  gst::Element named = own->Owner().PropertyElement();
  const bool ownPad = pad && named && GST_PAD_PARENT(pad) == named.get();
  if (pad && !ownPad && GST_IS_GHOST_PAD(pad)) {
    gst::Pad target = gst::Pad::Adopt(gst_ghost_pad_get_target(GST_GHOST_PAD(pad)));
    if (target) return dshow::FromGst(GST_OBJECT_NAME(target.get()));
  }
  return own->Id();
}

std::u16string PinConnectionFormat(IPin* pin) {
  ComPtr<dshow::Pin> own = dshow::Pin::From(pin);
  if (!own) return {};
  gst::Caps caps = own->CurrentCaps();
  if (!caps && own->Peer()) caps = own->Peer()->CurrentCaps();
  if (!caps) return {};
  gst::String text = gst::String::Adopt(gst_caps_to_string(caps.get()));
  return dshow::FromGst(text.get());
}

HRESULT ApplyFilterSetting(IBaseFilter* filter, std::u16string_view name, std::u16string_view value,
                           std::u16string* why) {
  ComPtr<dshow::Filter> own = dshow::Filter::From(filter);
  if (!own) return E_INVALIDARG;
  gst::Element element = own->PropertyElement();
  std::optional<std::u16string> refused = dshow::SetElementProperty(element.get(), ToUtf8(name), value);
  if (!refused) return S_OK;
  if (why) *why = *refused;
  return E_INVALIDARG;
}

HRESULT ParseLaunchLine(std::u16string_view line, LaunchDescription* description, std::u16string* why) {
  if (!description) return E_POINTER;
  *description = {};
  gst_init(nullptr, nullptr);
  gst::Error error;
  const std::string text = ToUtf8(line);
  gst::Element parsed = gst::Element::Ref(gst_parse_launch_full(
      text.c_str(), nullptr, static_cast<GstParseFlags>(GST_PARSE_FLAG_FATAL_ERRORS | GST_PARSE_FLAG_PLACE_IN_BIN),
      error.put()));
  if (!parsed || error) {
    if (why) *why = dshow::FromGst(error && error->message ? error->message : "the line builds nothing");
    return E_INVALIDARG;
  }
  // A line of one element gives that element itself, not a bin holding it (whatever the
  // flag asks); an element that is a bin of its own (autovideosink) is one element too.
  std::vector<GstElement*> elements;
  const GType parsedType = G_OBJECT_TYPE(parsed.get());
  if (parsedType != GST_TYPE_BIN && parsedType != GST_TYPE_PIPELINE) {
    elements.push_back(parsed.get());
  } else {
    // A bin lists its children newest first.
    GST_OBJECT_LOCK(parsed.get());
    for (GList* l = GST_BIN_CHILDREN(GST_BIN(parsed.get())); l; l = l->next) elements.push_back(GST_ELEMENT(l->data));
    GST_OBJECT_UNLOCK(parsed.get());
    std::reverse(elements.begin(), elements.end());
  }
  for (GstElement* element : elements) {
    const GType type = G_OBJECT_TYPE(element);
    if (type == GST_TYPE_BIN || type == GST_TYPE_PIPELINE) {
      if (why) *why = u"bins are not filters: " + dshow::FromGst(GST_OBJECT_NAME(element));
      *description = {};
      return E_INVALIDARG;
    }
    description->Elements.push_back({dshow::FromGst(GST_OBJECT_NAME(element)), FactoryOf(element), SettingsOf(element)});
  }
  auto indexOf = [&](GstObject* object) -> std::ptrdiff_t {
    auto it = std::find(elements.begin(), elements.end(), reinterpret_cast<GstElement*>(object));
    return it == elements.end() ? -1 : it - elements.begin();
  };
  for (std::size_t i = 0; i < elements.size(); ++i) {
    GST_OBJECT_LOCK(elements[i]);
    std::vector<gst::Pad> pads;
    for (GList* l = elements[i]->srcpads; l; l = l->next) pads.push_back(gst::Pad::Ref(GST_PAD(l->data)));
    GST_OBJECT_UNLOCK(elements[i]);
    for (const gst::Pad& pad : pads) {
      gst::Pad peer = gst::Pad::Adopt(gst_pad_get_peer(pad.get()));
      if (!peer) continue;
      gst::Object parent = gst::Object::Adopt(gst_pad_get_parent(peer.get()));
      const std::ptrdiff_t to = parent ? indexOf(parent.get()) : -1;
      if (to < 0) continue;
      description->Links.push_back({i, static_cast<std::size_t>(to), dshow::FromGst(GST_OBJECT_NAME(pad.get())),
                                    dshow::FromGst(GST_OBJECT_NAME(peer.get()))});
    }
  }
  return S_OK;
}

}  // namespace tessoma
