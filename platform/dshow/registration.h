// The filter registration as a registry lists it: each entry of a device category with its
// friendly name and the class that CoCreateInstance makes the entry's filter from.
// Caller's thread.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/com/guid.h"

namespace tessoma {

struct FilterRegistration {
  // None when the entry's property bag cannot be read.
  std::optional<std::u16string> friendlyName;
  // An element factory's FilterClassIdForFactory. A device has an identifier of its own, derived
  // from the category and the device's moniker name, which creates the device's filter for as
  // long as the device is there.
  CLSID clsid;
};

// The entries of a category in the device enumerator's order: devices in the order they are
// found, element factories by name; none for a category without entries or one that is not
// known. Each call looks again, since devices come and go. Registers the service's classes
// first when needed.
std::vector<FilterRegistration> RegisteredFiltersInCategory(const CLSID& category);

}  // namespace tessoma
