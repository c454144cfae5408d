// A graph read once into plain data: its filters with their factories, settings and pins,
// and its links with the format agreed on each. What a window draws, a text form writes and
// a command prints all start here.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/com.h"
#include "platform/dshow.h"
#include "platform/dshow/graph_text.h"

namespace tessoma {

struct GraphPin {
  std::u16string Name;  // as the pin names itself ("Capture", "Input")
  std::u16string Id;    // unique on its filter
  std::u16string Pad;   // the element's pad a launch line names
  bool Output = false;
  ComPtr<IPinInfo> Info;
};

struct GraphFilter {
  std::u16string Name;  // unique in the graph
  FilterDescription Description;
  std::vector<GraphPin> Pins;  // in the filter's order
  ComPtr<IFilterInfo> Info;
};

struct GraphLink {
  std::size_t From = 0, FromPin = 0;  // filter index, pin index of an output pin
  std::size_t To = 0, ToPin = 0;      // of the input pin
  std::u16string Format;              // caps text; empty before negotiation
};

struct GraphSnapshot {
  std::vector<GraphFilter> Filters;  // in the graph's order
  std::vector<GraphLink> Links;      // by output filter, then by pin
};

// Raises the failure of any read; raises 91 without a graph.
GraphSnapshot ReadGraph(IMediaControl* graph);

}  // namespace tessoma
