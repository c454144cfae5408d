/*
 * Presents one element factory as a filter that can be added to a graph. The name is read from the
 * factory's metadata without making an element; Filter makes a new one on each call, adds it to
 * the graph and returns a FilterInfo for it.
 */
#include "platform/dshow/gstreamer/reg_filter_info.h"

#include "platform/dshow/gstreamer/filter.h"
#include "platform/dshow/gstreamer/filter_graph.h"
#include "platform/dshow/gstreamer/filter_info.h"
#include "platform/dshow/gstreamer/out_params.h"

namespace tessoma::dshow {

RegFilterInfo::RegFilterInfo(ComPtr<FilterGraph> graph, gst::ElementFactory factory)
    : graph_(std::move(graph)), factory_(std::move(factory)) {}
RegFilterInfo::~RegFilterInfo() = default;

ComPtr<RegFilterInfo> RegFilterInfo::Create(ComPtr<FilterGraph> graph, gst::ElementFactory factory) {
  return ComPtr<RegFilterInfo>::Adopt(new RegFilterInfo(std::move(graph), std::move(factory)));
}

HRESULT RegFilterInfo::get_Name(BSTR* strName) {
  return PutBstr(strName, FromGst(gst_element_factory_get_metadata(factory_.get(), GST_ELEMENT_METADATA_LONGNAME)));
}

HRESULT RegFilterInfo::Filter(IUnknown** ppUnk) {
  if (!ppUnk) return E_POINTER;
  *ppUnk = nullptr;
  // The qualification is needed because plain Filter names this method inside the class.
  ComPtr<dshow::Filter> filter = dshow::Filter::FromFactory(factory_.get());
  if (!filter) return E_FAIL;  // the factory could not make an element
  // On failure the local reference is dropped and the caller's pointer stays null.
  HRESULT hr = graph_->Add(*filter, nullptr);
  if (FAILED(hr)) return hr;
  return PutUnknown(ppUnk, FilterInfo::Create(graph_, filter));
}

}  // namespace tessoma::dshow
