// GraphArchive: the graph manager's own stream format for IPersistStream. A header (the
// text "TessomaGraph", a 32-bit version, the payload's byte length) and UTF-8 lines of
// tab-separated, escaped fields:
//   element <index> <name in graph> <factory name>
//   device  <index> <name in graph> <category GUID> <friendly name>
//   property <index> <property name> <serialized value>   (non-default settable values)
//   link <from index> <output pin id> <to index> <input pin id>
// User-interface thread.
#pragma once
#include "platform/com/stream.h"

namespace tessoma::dshow {

class FilterGraph;

class GraphArchive final {
 public:
  static constexpr std::uint32_t kVersion = 1;

  [[nodiscard]] static HRESULT Save(FilterGraph& graph, IStream& stream);
  // Adds the saved filters and links to the (empty) graph.
  [[nodiscard]] static HRESULT Load(FilterGraph& graph, IStream& stream);
};

}  // namespace tessoma::dshow
