/*
 * Presents a GStreamer pad, or a request template with no pad yet, as a pin. Materialize requests
 * the pad when it is needed and Unrequest gives it back, while name and direction can be read in
 * both states. References go to the owning filter, and Peer goes from the linked pad through its
 * element and the graph to the pin at the other end.
 */
#include "platform/dshow/gstreamer/pin.h"

#include <cstdio>
#include <cstring>

#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/out_params.h"
#include "platform/dshow/uuids.h"

namespace tessoma::dshow {

gst::PadTemplate BorrowTemplate(GstPadTemplate* templ) {
  // A class's templates may still be floating (some elements add them unsunk); a sinking
  // reference would take the class's own, and releasing it would free the template.
  return gst::PadTemplate::Adopt(GST_PAD_TEMPLATE(gst_object_ref(templ)));
}

Pin::Pin(Filter& owner, gst::Pad pad) : owner_(owner), pad_(std::move(pad)) {
  // The template is kept only for request pads; its presence is what lets Unrequest hand the pad
  // back, so a permanent pad is never released that way.
  if (GST_PAD_PAD_TEMPLATE(pad_.get()) && GST_PAD_TEMPLATE_PRESENCE(GST_PAD_PAD_TEMPLATE(pad_.get())) == GST_PAD_REQUEST)
    template_ = BorrowTemplate(GST_PAD_PAD_TEMPLATE(pad_.get()));
  padName_ = GST_OBJECT_NAME(pad_.get());
}

Pin::Pin(Filter& owner, gst::PadTemplate requestTemplate, std::string padName)
    : owner_(owner), template_(std::move(requestTemplate)), padName_(std::move(padName)) {}

GstPad* Pin::Materialize() {
  // Requests at most one pad at a time: once pad_ is set, later calls return the same one.
  if (!pad_ && template_)
    pad_ = gst::Pad::Adopt(gst_element_request_pad(owner_.Element(), template_.get(), padName_.c_str(), nullptr));
  return pad_.get();
}

void Pin::Unrequest() {
  // A linked pad stays. After a release the template and name remain, so Materialize can request
  // again.
  if (!pad_ || !template_ || gst_pad_is_linked(pad_.get())) return;
  gst_element_release_request_pad(owner_.Element(), pad_.get());
  pad_.reset();
}

gst::Caps Pin::QueryCaps() const {
  if (pad_) return gst::Caps::Adopt(gst_pad_query_caps(pad_.get(), nullptr));
  return gst::Caps::Adopt(gst_pad_template_get_caps(template_.get()));
}

gst::Caps Pin::CurrentCaps() const {
  return pad_ ? gst::Caps::Adopt(gst_pad_get_current_caps(pad_.get())) : gst::Caps();
}

gst::Caps Pin::TemplateCaps() const {
  // The pin's own template comes first, then the pad's; a pad without either is queried instead.
  GstPadTemplate* templ = template_ ? template_.get() : pad_ ? GST_PAD_PAD_TEMPLATE(pad_.get()) : nullptr;
  if (templ) return gst::Caps::Adopt(gst_pad_template_get_caps(templ));
  return QueryCaps();
}

ComPtr<Pin> Pin::From(IUnknown* object) {
  ComPtr<Pin> pin;
  // Objects that do not know this private id leave the result empty; a match arrives with its
  // reference already counted.
  if (object) object->QueryInterface(kIID, reinterpret_cast<void**>(pin.put()));
  return pin;
}

HRESULT Pin::QueryInterface(const IID& riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IUnknown || riid == IPin::kIID) {
    *ppv = static_cast<IPin*>(this);
  } else if (riid == kIID) {
    *ppv = this;
  } else if (riid == ISpecifyPropertyPages::kIID) {
    *ppv = static_cast<ISpecifyPropertyPages*>(this);
  } else {
    return E_NOINTERFACE;
  }
  // Every pointer handed out counts as a reference to the filter.
  AddRef();
  return S_OK;
}

std::uint32_t Pin::AddRef() { return owner_.AddRef(); }
std::uint32_t Pin::Release() { return owner_.Release(); }

HRESULT Pin::ConnectedTo(IPin** ppPin) {
  if (!ppPin) return E_POINTER;
  *ppPin = nullptr;
  Pin* peer = Peer();
  if (!peer) return VFW_E_NOT_CONNECTED;
  peer->AddRef();
  *ppPin = peer;
  return S_OK;
}

HRESULT Pin::QueryDirection(PIN_DIRECTION* pPinDir) {
  if (!pPinDir) return E_POINTER;
  *pPinDir = Direction();
  return S_OK;
}

HRESULT Pin::QueryId(char16_t** id) { return PutTaskString(id, Id()); }

HRESULT Pin::GetPages(CAUUID* pPages) {
  static constexpr CLSID kPages[] = {CLSID_PinPropertyPage};
  return PutPageIds(pPages, kPages);
}

PIN_DIRECTION Pin::Direction() const {
  // Before a pad exists, the template tells the direction.
  GstPadDirection d = pad_ ? GST_PAD_DIRECTION(pad_.get()) : GST_PAD_TEMPLATE_DIRECTION(template_.get());
  return d == GST_PAD_SRC ? PINDIR_OUTPUT : PINDIR_INPUT;
}

std::u16string Pin::Id() const { return FromGst(padName_.c_str()); }

std::u16string Pin::DisplayName() const {
  const char* name = padName_.c_str();
  // GStreamer's generic pad names read as the pins of a filter would.
  for (auto [prefix, shown] : {std::pair{"sink", u"Input"}, std::pair{"src", u"Output"}}) {
    std::size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0) continue;
    // "src" reads "Output" and "sink_0" reads "Input 0"; names such as "video_0" or a bare "sink_"
    // are shown unchanged.
    if (name[n] == '\0') return shown;
    if (name[n] == '_' && name[n + 1] != '\0') return std::u16string(shown) + u" " + FromGst(name + n + 1);
  }
  return FromGst(name);
}

// The result carries no reference of its own, so ConnectedTo adds one before handing it out. It is
// null without a graph, a pad or a link, and when the linked element belongs to no filter the
// graph finds.
Pin* Pin::Peer() const {
  FilterGraph* graph = owner_.Graph();
  if (!graph || !pad_) return nullptr;
  gst::Pad peer = gst::Pad::Adopt(gst_pad_get_peer(pad_.get()));
  if (!peer) return nullptr;
  gst::Element parent = gst::Element::Adopt(gst_pad_get_parent_element(peer.get()));
  Filter* filter = parent ? graph->FindFilter(parent.get()) : nullptr;
  return filter ? filter->PinFor(peer.get()) : nullptr;
}

}  // namespace tessoma::dshow
