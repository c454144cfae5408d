/*
 * Reads items by 1-based position: of three, 3 gives items_[2], while 0 and 4 raise.
 */
#include "platform/com/collection.h"

#include "platform/com/error.h"

namespace tessoma {

const Variant& Collection::Item(std::int32_t index) const {
  if (index < 1 || index > Count()) Raise(err::kSubscriptOutOfRange);
  return items_[static_cast<std::size_t>(index - 1)];
}

}  // namespace tessoma
