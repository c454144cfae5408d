// The library's process-wide state: the startups not yet shut down and the images alive.
// Any thread.
#pragma once
#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/gdiplus/memory_bitmap.h"
#include "platform/gdiplus/types.h"

namespace tessoma::gdiplus {

class Library final {
 public:
  static Library& Instance();

  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  [[nodiscard]] ULONG_PTR Start();
  // Ending the last startup releases the images still alive, as the library goes down.
  void Shutdown(ULONG_PTR token);
  [[nodiscard]] bool Started() const;

  // Registers an image and returns the pointer callers know it by.
  GpBitmap* Add(std::shared_ptr<MemoryBitmap> bitmap);
  // Held by the caller past a concurrent dispose; null for an unknown pointer.
  [[nodiscard]] std::shared_ptr<const MemoryBitmap> Find(const GpImage* image) const;
  bool Remove(const GpImage* image);
  [[nodiscard]] std::size_t ImageCount() const;

 private:
  Library() = default;

  mutable std::mutex mutex_;
  ULONG_PTR nextToken_ = 1;
  std::unordered_set<ULONG_PTR> tokens_;
  std::unordered_map<const GpImage*, std::shared_ptr<MemoryBitmap>> images_;
};

}  // namespace tessoma::gdiplus
