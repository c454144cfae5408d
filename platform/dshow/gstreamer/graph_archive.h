// GraphArchive: the graph manager's own stream format for IPersistStream. A header (the
// text "TessomaGraph", a 32-bit version, the payload's byte length) and UTF-8 lines of
// tab-separated, escaped fields:
//   element <index> <name in graph> <factory name>
//   device  <index> <name in graph> <category GUID> <friendly name> <display name>
//           (version 1 has no display name)
//   property <index> <property name> <serialized value>   (non-default settable values;
//           for a device, of the element inside its bin)
//   link <from index> <output pin id> <to index> <input pin id>
// User-interface thread.
// docs/graph-file.md describes the format for other readers.
#pragma once
#include <glib-object.h>

#include <cstdint>

#include "platform/com/stream.h"

namespace tessoma::dshow {

class FilterGraph;

class GraphArchive final {
 public:
  static constexpr std::uint32_t kVersion = 2;
  static constexpr std::uint32_t kOldestVersion = 1;  // still loaded
  // What one file may cost: the payload's length and the filters it adds.
  static constexpr std::uint32_t kMaxPayload = 64u << 20;
  static constexpr std::size_t kMaxFilters = 16384;

  // Whether a property is kept: settable after construction and writable as text.
  static bool KeepsProperty(const GParamSpec* spec);

  [[nodiscard]] static HRESULT Save(FilterGraph& graph, IStream& stream);
  // Adds the saved filters and links to the (empty) graph.
  [[nodiscard]] static HRESULT Load(FilterGraph& graph, IStream& stream);
};

}  // namespace tessoma::dshow
