// Why a filter graph cannot go on, as text for the user: the first error one of its
// filters reported. Any thread.
#pragma once
#include <string>

#include "platform/com/unknown.h"

namespace tessoma {

// "<filter name>: <cause>" for the first error a filter of the graph reported since the
// graph was made or last stopped, for example
// "Tessoma Virtual Camera: Device "Tessoma Virtual Camera" was disconnected."; empty when
// there is none or `graph` is no graph manager of this service. While such an error
// stands, the graph's GetState fails with E_FAIL; Stop clears it.
std::u16string GetGraphErrorTextForUser(IUnknown* graph);

}  // namespace tessoma
