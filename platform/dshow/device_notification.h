// Cameras and other devices coming and going, as the device monitor reports them (the
// service's form of a window's device-change notification). Made and destroyed on one
// thread; the count is read on any thread.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/com/guid.h"

namespace tessoma {

class DeviceNotification final {
 public:
  // Starts watching the devices of a category the device monitor lists (video inputs,
  // audio inputs, audio outputs); other categories never change. With no device provider
  // that can watch, nothing is ever reported.
  explicit DeviceNotification(const CLSID& category);
  // No report is counted once this returns.
  ~DeviceNotification();
  DeviceNotification(const DeviceNotification&) = delete;
  DeviceNotification& operator=(const DeviceNotification&) = delete;

  // Arrivals and removals reported since the watch began; it only grows. A provider may
  // report the devices present at the start as arrivals.
  [[nodiscard]] std::uint64_t Changes() const;
  // Whether the device monitor watches at all.
  [[nodiscard]] bool Watching() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessoma
