// The errors and warnings a graph's elements post, kept for a window's log until taken.
// Messages arrive on streaming threads; taking them is for the user-interface thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/unknown.h"

namespace tessoma {

struct GraphMessage {
  bool IsError = false;     // else a warning
  std::u16string Filter;    // the graph's filter that posted it; empty when none did
  std::u16string Domain;    // the error domain, "gst-stream-error-quark" and the like
  std::int32_t Code = 0;    // the code within its domain
  std::u16string Text;      // the message for users
  std::u16string Debug;     // the element's detail, may be empty
};

// The messages posted since the last call, oldest first; at most the latest 500 are kept.
// Empty for anything that is no graph manager of this service.
[[nodiscard]] std::vector<GraphMessage> TakeGraphMessages(IUnknown* graph);

}  // namespace tessoma
