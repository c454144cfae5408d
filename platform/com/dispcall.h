// DispCallFunc: calls the function at a slot of an object's table (or at an address) with
// typed arguments, on the caller's thread, through libffi.
#pragma once
#include <cstdint>

#include "platform/com/variant.h"

namespace tessoma {

enum CALLCONV : std::int32_t { CC_CDECL = 1, CC_STDCALL = 4 };

// pvInstance set: calls slot oVft / sizeof(void*) of its table with pvInstance first.
// pvInstance null: oVft is the function's address. Argument types that cannot be passed
// exactly (VT_VARIANT by value, VT_DECIMAL, records, ...) give DISP_E_BADVARTYPE; an
// offset that is not a whole slot gives E_INVALIDARG.
[[nodiscard]] HRESULT DispCallFunc(void* pvInstance, std::intptr_t oVft, CALLCONV cc, VARTYPE vtReturn,
                                   std::uint32_t cActuals, const VARTYPE* prgvt, VARIANT* const* prgpvarg,
                                   VARIANT* pvargResult);

}  // namespace tessoma
