// FilterInfo: IFilterInfo of one filter in a graph (its entry in FilterCollection). Answers
// from the filter itself, so every FilterInfo of a filter tells the same. Caller's thread.
#pragma once
#include "platform/com/comptr.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

class Filter;
class FilterGraph;

class FilterInfo final : public ComObject<IFilterInfo> {
 public:
  static ComPtr<FilterInfo> Create(ComPtr<FilterGraph> graph, ComPtr<Filter> filter);

  HRESULT FindPin(BSTR strPinID, IUnknown** ppUnk) override;
  HRESULT get_Name(BSTR* strName) override;
  HRESULT get_VendorInfo(BSTR* strVendorInfo) override;
  HRESULT get_Filter(IUnknown** ppUnk) override;
  HRESULT get_Pins(IUnknown** ppUnk) override;
  HRESULT get_IsFileSource(std::int32_t* pbIsSource) override;
  HRESULT get_Filename(BSTR* pstrFilename) override;
  HRESULT put_Filename(BSTR strFilename) override;

 private:
  FilterInfo(ComPtr<FilterGraph> graph, ComPtr<Filter> filter);
  ~FilterInfo() override;

  ComPtr<FilterGraph> graph_;
  ComPtr<Filter> filter_;
};

}  // namespace tessoma::dshow
