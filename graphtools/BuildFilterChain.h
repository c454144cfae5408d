// A chain of registered filters added to a graph and joined pin to pin, both named in texts.
#pragma once
#include <cstdint>
#include <string>

#include "platform/com.h"
#include "platform/dshow.h"

namespace tessoma {

// Adds the registered filters named in FilterDesc ("name" or "name~pin", joined by "|") to
// graph and joins chain filter j to j + 1 as entry j of ConnectionDesc ("out~in") says.
// -1 when all was done, i when filter entry i was not satisfied, 100 + j when connection j
// found no pin of a given name. Names match in any letter case.
std::int16_t BuildFilterChain(ComPtr<IMediaControl> graph, std::u16string FilterDesc, std::u16string ConnectionDesc);

}  // namespace tessoma
