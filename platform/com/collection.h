// Collection: the automation ordered collection, items counted from 1. Caller's thread.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/com/variant.h"

namespace tessoma {

class Collection final {
 public:
  void Add(Variant item) { items_.push_back(std::move(item)); }
  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  // 1-based; a position outside 1..Count raises error 9.
  const Variant& Item(std::int32_t index) const;
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<Variant> items_;
};

}  // namespace tessoma
