/*
 * Answers automation calls on one pin by reading the shared Pin object and by handing graph
 * changes to the FilterGraph. Nothing about the link is cached here, so each getter reports the
 * pin's state at the time of the call. Objects reached from a pin, such as its peer, filter or
 * format, come back wrapped in new info objects that share the same graph.
 */
#include "platform/dshow/gstreamer/pin_info.h"

#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/filter_info.h"
#include "platform/dshow/gstreamer/media_type.h"
#include "platform/dshow/gstreamer/media_type_info.h"
#include "platform/dshow/gstreamer/out_params.h"
#include "platform/dshow/gstreamer/pin.h"

namespace tessoma::dshow {

PinInfo::PinInfo(ComPtr<FilterGraph> graph, ComPtr<Pin> pin) : graph_(std::move(graph)), pin_(std::move(pin)) {}
PinInfo::~PinInfo() = default;

ComPtr<PinInfo> PinInfo::Create(ComPtr<FilterGraph> graph, ComPtr<Pin> pin) {
  return ComPtr<PinInfo>::Adopt(new PinInfo(std::move(graph), std::move(pin)));
}

// Accepts the pin itself or an info object around one. The direct conversion goes first; otherwise
// get_Pin unwraps the info object and the result must again convert to a Pin. Null comes back for
// anything else.
ComPtr<Pin> PinInfo::PinOf(IUnknown* object) {
  if (ComPtr<Pin> pin = Pin::From(object)) return pin;
  ComPtr<IPinInfo> info;
  if (!object || FAILED(object->QueryInterface(IPinInfo::kIID, info.put_void()))) return nullptr;
  ComPtr<IUnknown> raw;
  if (FAILED(info->get_Pin(raw.put()))) return nullptr;
  return Pin::From(raw.get());
}

HRESULT PinInfo::get_Pin(IUnknown** ppUnk) { return PutUnknown(ppUnk, pin_); }

HRESULT PinInfo::get_ConnectedTo(IUnknown** ppUnk) {
  if (!ppUnk) return E_POINTER;
  *ppUnk = nullptr;
  // The out value is already null here, so an unconnected pin leaves the caller with null and an
  // error.
  Pin* peer = pin_->Peer();
  if (!peer) return VFW_E_NOT_CONNECTED;
  return PutUnknown(ppUnk, Create(graph_, ComPtr<Pin>(peer)));
}

HRESULT PinInfo::get_ConnectionMediaType(IUnknown** ppUnk) {
  if (!ppUnk) return E_POINTER;
  *ppUnk = nullptr;
  // A pin without a pad counts as unconnected, as does a pad whose link has no caps yet.
  gst::Caps caps = pin_->Pad() ? ConnectionCaps(pin_->Pad()) : nullptr;
  if (!caps) return VFW_E_NOT_CONNECTED;
  return PutUnknown(ppUnk, MediaTypeInfo::Create(MediaTypeOf(caps.get())));
}

HRESULT PinInfo::get_FilterInfo(IUnknown** ppUnk) {
  return PutUnknown(ppUnk, FilterInfo::Create(graph_, ComPtr<Filter>(&pin_->Owner())));
}

HRESULT PinInfo::get_Name(BSTR* ppUnk) { return PutBstr(ppUnk, pin_->DisplayName()); }

HRESULT PinInfo::get_Direction(std::int32_t* ppDirection) {
  if (!ppDirection) return E_POINTER;
  *ppDirection = pin_->Direction();
  return S_OK;
}

HRESULT PinInfo::get_PinID(BSTR* strPinID) { return PutBstr(strPinID, pin_->Id()); }

HRESULT PinInfo::Connect(IUnknown* pPin) {
  if (!pPin) return E_POINTER;
  ComPtr<Pin> other = PinOf(pPin);
  // An object that PinOf cannot resolve is reported as not in the graph; only a null argument
  // gives E_POINTER.
  return other ? graph_->ConnectPins(*pin_, *other) : VFW_E_NOT_IN_GRAPH;
}

HRESULT PinInfo::ConnectDirect(IUnknown* pPin) {
  if (!pPin) return E_POINTER;
  ComPtr<Pin> other = PinOf(pPin);
  return other ? graph_->LinkPins(*pin_, *other) : VFW_E_NOT_IN_GRAPH;
}

HRESULT PinInfo::Disconnect() { return graph_->DisconnectPin(*pin_); }
HRESULT PinInfo::Render() { return graph_->RenderPin(*pin_); }

}  // namespace tessoma::dshow
