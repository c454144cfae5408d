// The entries registered in a filter category, as the registry lists them.
#pragma once
#include <string>

#include "platform/com.h"

namespace tessoma {

// The friendly names of the entries under CLSID\<CategoryClsID>\Instance (an empty array when
// the key has none); when SubCatClsIDs is given it gets each entry's class identifier.
Variant SubCategoriesOf(const std::u16string& CategoryClsID, Variant* SubCatClsIDs = nullptr);

}  // namespace tessoma
