// The objects a property page is given, as the service's own filters or pins: all of them,
// or none when one is not ours. User-interface thread.
#pragma once
#include <span>
#include <vector>

#include "platform/com/comptr.h"

namespace tessoma::dshow {

// T is Filter or Pin (anything with a static From(IUnknown*) giving ComPtr<T>).
template <typename T>
bool TakePageObjects(std::span<IUnknown* const> objects, std::vector<ComPtr<T>>* taken) {
  for (IUnknown* object : objects) {
    ComPtr<T> ours = T::From(object);
    if (!ours) {
      taken->clear();
      return false;
    }
    taken->push_back(std::move(ours));
  }
  return true;
}

}  // namespace tessoma::dshow
