// RegFilterInfo: IRegFilterInfo of one registered filter, a GStreamer element factory.
// Filter() makes an element from it and adds it to the graph. Caller's thread.
#pragma once
#include "platform/com/comptr.h"
#include "platform/dshow/interfaces.h"
#include "platform/gst/handle.h"

namespace tessoma::dshow {

class FilterGraph;

class RegFilterInfo final : public ComObject<IRegFilterInfo> {
 public:
  static ComPtr<RegFilterInfo> Create(ComPtr<FilterGraph> graph, gst::ElementFactory factory);

  HRESULT get_Name(BSTR* strName) override;
  HRESULT Filter(IUnknown** ppUnk) override;

 private:
  RegFilterInfo(ComPtr<FilterGraph> graph, gst::ElementFactory factory);
  ~RegFilterInfo() override;

  ComPtr<FilterGraph> graph_;
  gst::ElementFactory factory_;
};

}  // namespace tessoma::dshow
