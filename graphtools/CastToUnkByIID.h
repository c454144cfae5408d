// An object seen through an interface named by its identifier text.
#pragma once
#include <string>

#include "platform/com.h"

namespace tessoma {

// Null when the object lacks the interface; raises 91 without an object and a text that is
// no identifier.
ComPtr<IUnknown> CastToUnkByIID(ComPtr<IUnknown> ObjToCastFrom, const std::u16string& IID);

}  // namespace tessoma
