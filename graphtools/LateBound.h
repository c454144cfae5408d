// Members of an object reached by name at run time, as the graph tools reach the list
// controls a hosting window gives them: any object whose IDispatch answers the names serves.
#pragma once
#include <string_view>
#include <vector>

#include "platform/com.h"

namespace tessoma {

// A method call or a property read (kind DISPATCH_METHOD or DISPATCH_PROPERTYGET) with the
// arguments in order. Raises err::kObjectNotSet without an object, err::kNoSuchMember when the
// object has no such member, and a failed call's own code.
Variant CallMember(IUnknown* object, std::u16string_view name, std::uint16_t kind, const std::vector<Variant>& args = {});

// Writes a property: object.name(indices...) = value.
void PutMember(IUnknown* object, std::u16string_view name, const std::vector<Variant>& indices, const Variant& value);

}  // namespace tessoma
