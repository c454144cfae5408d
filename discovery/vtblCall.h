// A method of any interface called by its slot number.
#pragma once
#include <cstdint>
#include <vector>

#include "discovery/udtCallRecord.h"
#include "platform/com.h"

namespace tessoma {

// Calls slot vtblIdx of the interface at address pUnk with the arguments P (at most 32) and
// gives its 32-bit result; 5 when pUnk is 0. The argument types and the addresses of their
// private copies are left in call.
Variant vtblCall(std::intptr_t pUnk, std::int32_t vtblIdx, std::vector<Variant> P, udtCallRecord& call);
Variant vtblCall(std::intptr_t pUnk, std::int32_t vtblIdx, std::vector<Variant> P = {});

}  // namespace tessoma
