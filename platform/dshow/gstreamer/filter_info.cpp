/*
 * Presents one filter of a graph to callers that browse it, reading names, pins and file name from
 * the Filter at each call, so answers follow later changes. It holds references to both filter and
 * graph, and passes the graph on to each PinInfo it creates.
 */
#include "platform/dshow/gstreamer/filter_info.h"

#include "platform/dshow/gstreamer/amcollection.h"
#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/out_params.h"
#include "platform/dshow/gstreamer/pin.h"
#include "platform/dshow/gstreamer/pin_info.h"

namespace tessoma::dshow {

FilterInfo::FilterInfo(ComPtr<FilterGraph> graph, ComPtr<Filter> filter)
    : graph_(std::move(graph)), filter_(std::move(filter)) {}
FilterInfo::~FilterInfo() = default;

ComPtr<FilterInfo> FilterInfo::Create(ComPtr<FilterGraph> graph, ComPtr<Filter> filter) {
  return ComPtr<FilterInfo>::Adopt(new FilterInfo(std::move(graph), std::move(filter)));
}

HRESULT FilterInfo::FindPin(BSTR strPinID, IUnknown** ppUnk) {
  if (!ppUnk) return E_POINTER;
  *ppUnk = nullptr;
  // A null BSTR counts as an empty string. SysStringLen gives the stored length, so the text need
  // not end at the first zero character.
  Pin* pin = filter_->PinById(strPinID ? std::u16string_view(strPinID, SysStringLen(strPinID)) : u"");
  if (!pin) return VFW_E_NOT_FOUND;
  return PutUnknown(ppUnk, PinInfo::Create(graph_, ComPtr<Pin>(pin)));
}

HRESULT FilterInfo::get_Name(BSTR* strName) { return PutBstr(strName, filter_->NameInGraph()); }
HRESULT FilterInfo::get_VendorInfo(BSTR* strVendorInfo) { return PutBstr(strVendorInfo, filter_->VendorInfo()); }
HRESULT FilterInfo::get_Filter(IUnknown** ppUnk) { return PutUnknown(ppUnk, filter_); }

HRESULT FilterInfo::get_Pins(IUnknown** ppUnk) {
  ItemList items;
  for (Pin* pin : filter_->Pins()) items.push_back(ComPtr<IUnknown>(PinInfo::Create(graph_, ComPtr<Pin>(pin))));
  return PutUnknown(ppUnk, AmCollection::Create(std::move(items)));
}

HRESULT FilterInfo::get_IsFileSource(std::int32_t* pbIsSource) {
  if (!pbIsSource) return E_POINTER;
  *pbIsSource = filter_->IsFileSource() ? OATRUE : OAFALSE;
  return S_OK;
}

HRESULT FilterInfo::get_Filename(BSTR* pstrFilename) {
  if (!pstrFilename) return E_POINTER;
  *pstrFilename = nullptr;
  // A filter without a location gives E_NOINTERFACE, while one whose location is merely unset
  // succeeds with an empty string.
  if (!filter_->HasLocation()) return E_NOINTERFACE;
  return PutBstr(pstrFilename, filter_->Location().value_or(u""));
}

HRESULT FilterInfo::put_Filename(BSTR strFilename) {
  if (!filter_->HasLocation()) return E_NOINTERFACE;
  // A null name is passed on as an empty location. The graph becomes dirty only if the filter
  // accepts the change.
  HRESULT hr = filter_->SetLocation(strFilename ? std::u16string_view(strFilename, SysStringLen(strFilename)) : u"");
  if (SUCCEEDED(hr)) graph_->MarkDirty();
  return hr;
}

}  // namespace tessoma::dshow
