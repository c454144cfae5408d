// A COM object from class and interface identifier texts.
#pragma once
#include <string>

#include "discovery/udtCallRecord.h"
#include "platform/com.h"

namespace tessoma {

// Null when either text is not 38 characters long; raises a text that is no identifier and a
// failed creation. The parsed identifiers and CoCreateInstance's result are left in call.
ComPtr<IUnknown> CreateInstanceUnk(const std::u16string& ClsID, const std::u16string& IID, udtCallRecord& call);
ComPtr<IUnknown> CreateInstanceUnk(const std::u16string& ClsID, const std::u16string& IID);

}  // namespace tessoma
