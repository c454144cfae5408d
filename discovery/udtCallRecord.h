// Scratch record of raw interface calls made by CreateInstanceUnk and vtblCall; a camera
// object owns one, a caller without one gets a fresh record per call.
#pragma once
#include <array>
#include <cstdint>

#include "platform/com.h"

namespace tessoma {

struct udtCallRecord {
  GUID guidCLSID{};                         // class parsed by the latest CreateInstanceUnk
  GUID guidIID{};                           // interface parsed by the latest CreateInstanceUnk
  std::int32_t lngHResult = 0;              // what CoCreateInstance returned there
  std::array<std::int16_t, 32> intArgTypes{};  // VARTYPE of each argument of the latest vtblCall
  std::array<std::uintptr_t, 32> lngArgPtrs{};  // address of each argument's variant in its private copy
};

}  // namespace tessoma
