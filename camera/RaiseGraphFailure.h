// A failed graph call raised with what the graph's filters reported as the cause, so the
// user learns which camera failed and why. The number stays the call's own HRESULT.
#pragma once
#include "platform/com.h"
#include "platform/dshow/graph_errors.h"

namespace tessoma {

inline HRESULT RaiseIfGraphFailed(HRESULT hr, IUnknown* graph, SourceLocation where = SourceLocation::current()) {
  if (FAILED(hr)) Raise(hr, graph ? GetGraphErrorTextForUser(graph) : std::u16string(), {}, where);
  return hr;
}

}  // namespace tessoma
