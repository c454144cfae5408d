// A table of objects named by 32-bit handles: slot in the low 16 bits, generation above.
// Not locked itself; the owner serialises access.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace tessoma::gdi {

template <typename T>
class HandleTable final {
 public:
  static constexpr std::size_t kMaxSlots = 0xFFFF;
  // A freed slot waits behind this many others before it is used again, and comes back
  // with a new generation, so a stale handle does not name a new object for a long time.
  static constexpr std::size_t kReuseDelay = 1024;

  HandleTable() = default;
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // 0 when the table is full.
  [[nodiscard]] std::uint32_t Insert(T value) {
    std::size_t index;
    if (free_.size() > kReuseDelay || (slots_.size() >= kMaxSlots && !free_.empty())) {
      index = free_.front();
      free_.pop_front();
    } else if (slots_.size() < kMaxSlots) {
      index = slots_.size();
      slots_.emplace_back();
    } else {
      return 0;
    }
    Slot& slot = slots_[index];
    slot.value.emplace(std::move(value));
    ++live_;
    return (static_cast<std::uint32_t>(slot.generation) << 16) | static_cast<std::uint32_t>(index + 1);
  }

  // Valid until the next Insert.
  [[nodiscard]] T* Find(std::uint32_t handle) {
    Slot* slot = SlotOf(handle);
    return slot ? &*slot->value : nullptr;
  }

  bool Erase(std::uint32_t handle) {
    Slot* slot = SlotOf(handle);
    if (!slot) return false;
    slot->value.reset();
    // Generations stay within 15 bits so handles read as positive 32-bit numbers.
    slot->generation = static_cast<std::uint16_t>(slot->generation % 0x7FFF + 1);
    free_.push_back(static_cast<std::uint16_t>((handle & 0xFFFF) - 1));
    --live_;
    return true;
  }

  [[nodiscard]] std::size_t Size() const { return live_; }

 private:
  struct Slot {
    std::uint16_t generation = 1;
    std::optional<T> value;
  };

  Slot* SlotOf(std::uint32_t handle) {
    std::uint32_t index = handle & 0xFFFF;
    if (index == 0 || index > slots_.size()) return nullptr;
    Slot& slot = slots_[index - 1];
    if (!slot.value || slot.generation != (handle >> 16)) return nullptr;
    return &slot;
  }

  std::vector<Slot> slots_;
  std::deque<std::uint16_t> free_;
  std::size_t live_ = 0;
};

}  // namespace tessoma::gdi
