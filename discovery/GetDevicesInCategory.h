// The devices of a device category: friendly names and filters.
#pragma once
#include <memory>
#include <string>

#include "discovery/udtCallRecord.h"
#include "platform/com.h"

namespace tessoma {

// The friendly names of the devices in category CatClsID (an array, empty when there are
// none); IBaseFiltersCol gets a new collection with each device's filter, in the same order.
// A device whose filter or property bag cannot be bound is left out of both. The raw calls
// made on the way are recorded in call.
Variant GetDevicesInCategory(std::u16string CatClsID, std::shared_ptr<Collection>& IBaseFiltersCol,
                             udtCallRecord& call);
Variant GetDevicesInCategory(std::u16string CatClsID, std::shared_ptr<Collection>& IBaseFiltersCol);

}  // namespace tessoma
