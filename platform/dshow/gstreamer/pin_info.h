// PinInfo: IPinInfo of one pin of a filter in a graph. Caller's thread.
#pragma once
#include "platform/com/comptr.h"
#include "platform/dshow/interfaces.h"

namespace tessoma::dshow {

class FilterGraph;
class Pin;

class PinInfo final : public ComObject<IPinInfo> {
 public:
  static ComPtr<PinInfo> Create(ComPtr<FilterGraph> graph, ComPtr<Pin> pin);

  HRESULT get_Pin(IUnknown** ppUnk) override;
  HRESULT get_ConnectedTo(IUnknown** ppUnk) override;
  HRESULT get_ConnectionMediaType(IUnknown** ppUnk) override;
  HRESULT get_FilterInfo(IUnknown** ppUnk) override;
  HRESULT get_Name(BSTR* ppUnk) override;
  HRESULT get_Direction(std::int32_t* ppDirection) override;
  HRESULT get_PinID(BSTR* strPinID) override;
  HRESULT Connect(IUnknown* pPin) override;
  HRESULT ConnectDirect(IUnknown* pPin) override;
  HRESULT Disconnect() override;
  HRESULT Render() override;

 private:
  PinInfo(ComPtr<FilterGraph> graph, ComPtr<Pin> pin);
  ~PinInfo() override;
  // The other pin of Connect/ConnectDirect: an IPin or an IPinInfo of this service.
  static ComPtr<Pin> PinOf(IUnknown* object);

  ComPtr<FilterGraph> graph_;
  ComPtr<Pin> pin_;
};

}  // namespace tessoma::dshow
