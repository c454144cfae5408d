/*
 * Reads a live graph in two passes. The first collects every filter with its pins; the second
 * follows each connected output pin to its peer and records the link as indices into the first
 * pass's vectors. The order matters, because a link may lead to a filter that stands later in the
 * collection. Any raise abandons the whole snapshot, so callers never see a partial one.
 */
#include "graphtools/GraphSnapshot.h"

#include "graphtools/PropertyReads.h"

namespace tessoma {

namespace {

GraphPin ReadPin(const ComPtr<IPinInfo>& info) {
  GraphPin pin;
  pin.Info = info;
  pin.Name = ReadText(info.get(), &IPinInfo::get_Name);
  pin.Id = ReadText(info.get(), &IPinInfo::get_PinID);
  std::int32_t direction = 0;
  RaiseIfFailed(info->get_Direction(&direction));
  // PIN_DIRECTION has 0 for input and 1 for output.
  pin.Output = direction == 1;
  ComPtr<IPin> raw = ReadObject<IPin>(info.get(), &IPinInfo::get_Pin);
  pin.Pad = PinPadName(raw.get());
  // Without a pad name the pin's identifier stands in.
  if (pin.Pad.empty()) pin.Pad = pin.Id;
  return pin;
}

}  // namespace

GraphSnapshot ReadGraph(IMediaControl* graph) {
  if (!graph) Raise(err::kObjectNotSet);
  GraphSnapshot out;
  ComPtr<IUnknown> filters = ReadObject<IUnknown>(graph, &IMediaControl::get_FilterCollection);
  for (const ComPtr<IFilterInfo>& info : CollectionItems<IFilterInfo>(filters.get())) {
    GraphFilter filter;
    filter.Info = info;
    filter.Name = ReadText(info.get(), &IFilterInfo::get_Name);
    ComPtr<IBaseFilter> raw = ReadObject<IBaseFilter>(info.get(), &IFilterInfo::get_Filter);
    RaiseIfFailed(DescribeFilter(raw.get(), &filter.Description));
    ComPtr<IUnknown> pins = ReadObject<IUnknown>(info.get(), &IFilterInfo::get_Pins);
    for (const ComPtr<IPinInfo>& pin : CollectionItems<IPinInfo>(pins.get())) filter.Pins.push_back(ReadPin(pin));
    out.Filters.push_back(std::move(filter));
  }
  // Turns a peer's filter name into its index, relying on names being unique in the graph; a name
  // absent from the first pass raises.
  auto filterNamed = [&](const std::u16string& name) {
    for (std::size_t i = 0; i < out.Filters.size(); ++i)
      if (out.Filters[i].Name == name) return i;
    Raise(err::kSubscriptOutOfRange);
  };
  for (std::size_t f = 0; f < out.Filters.size(); ++f) {
    for (std::size_t p = 0; p < out.Filters[f].Pins.size(); ++p) {
      const GraphPin& pin = out.Filters[f].Pins[p];
      // Links are taken from their output end, so each is recorded once and not again from the
      // input pin.
      if (!pin.Output) continue;
      ComPtr<IUnknown> peerUnknown;
      // A failure here means an unconnected pin and is skipped, unlike the other reads, which
      // raise.
      if (FAILED(pin.Info->get_ConnectedTo(peerUnknown.put())) || !peerUnknown) continue;  // a free pin
      ComPtr<IPinInfo> peer = peerUnknown.Query<IPinInfo>();
      ComPtr<IFilterInfo> peerFilter = ReadObject<IFilterInfo>(peer.get(), &IPinInfo::get_FilterInfo);
      const std::size_t to = filterNamed(ReadText(peerFilter.get(), &IFilterInfo::get_Name));
      const std::u16string peerId = ReadText(peer.get(), &IPinInfo::get_PinID);
      // One past the last pin stands for "not found" and is tested after the search.
      std::size_t toPin = out.Filters[to].Pins.size();
      for (std::size_t q = 0; q < out.Filters[to].Pins.size(); ++q)
        if (out.Filters[to].Pins[q].Id == peerId) toPin = q;
      if (toPin == out.Filters[to].Pins.size()) Raise(err::kSubscriptOutOfRange);
      ComPtr<IPin> raw = ReadObject<IPin>(pin.Info.get(), &IPinInfo::get_Pin);
      // Output pin 1 of filter 0 joined to pin 0 of filter 1 is stored as {0, 1, 1, 0, format}.
      out.Links.push_back({f, p, to, toPin, PinConnectionFormat(raw.get())});
    }
  }
  return out;
}

}  // namespace tessoma
