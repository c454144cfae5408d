/*
 * Keeps startup tokens and live images behind one mutex. Images are keyed by their own address,
 * and shared ownership lets a bitmap got from Find outlive its removal by Remove or by the last
 * Shutdown.
 */
#include "platform/gdiplus/library.h"

namespace tessoma::gdiplus {

Library& Library::Instance() {
  static Library* library = new Library;  // never destroyed, like the GDI handle table
  return *library;
}

ULONG_PTR Library::Start() {
  std::lock_guard lock(mutex_);
  ULONG_PTR token = nextToken_++;
  tokens_.insert(token);
  return token;
}

void Library::Shutdown(ULONG_PTR token) {
  // Declared before the lock and so destroyed after it: the bitmaps are freed once the mutex is
  // released.
  std::unordered_map<const GpImage*, std::shared_ptr<MemoryBitmap>> released;
  std::lock_guard lock(mutex_);
  // An unknown or repeated token changes nothing. With tokens 1 and 2 live, Shutdown(1) keeps the
  // images and Shutdown(2) then drops them.
  if (tokens_.erase(token) == 0 || !tokens_.empty()) return;
  released.swap(images_);
}

bool Library::Started() const {
  std::lock_guard lock(mutex_);
  return !tokens_.empty();
}

GpBitmap* Library::Add(std::shared_ptr<MemoryBitmap> bitmap) {
  GpBitmap* key = bitmap.get();
  std::lock_guard lock(mutex_);
  images_.emplace(static_cast<const GpImage*>(key), std::move(bitmap));
  return key;
}

std::shared_ptr<const MemoryBitmap> Library::Find(const GpImage* image) const {
  std::lock_guard lock(mutex_);
  auto it = images_.find(image);
  return it == images_.end() ? nullptr : it->second;
}

bool Library::Remove(const GpImage* image) {
  std::shared_ptr<MemoryBitmap> doomed;  // freed after the lock is let go
  std::lock_guard lock(mutex_);
  auto it = images_.find(image);
  if (it == images_.end()) return false;
  doomed = std::move(it->second);
  images_.erase(it);
  return true;
}

std::size_t Library::ImageCount() const {
  std::lock_guard lock(mutex_);
  return images_.size();
}

}  // namespace tessoma::gdiplus
