// A timer control: raises its Timer event on the user-interface thread every Interval
// milliseconds while it is enabled. UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace tessoma {

class Timer final {
 public:
  // Needs the Application. Starts disabled, with an Interval of 0 (never fires).
  Timer();
  // Enabled at once with this interval and handler.
  Timer(std::int32_t intervalMilliseconds, std::function<void()> tick);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Milliseconds between events; 0 stops them while keeping Enabled. A negative value raises 380.
  std::int32_t Interval() const;
  void SetInterval(std::int32_t milliseconds);
  bool Enabled() const;
  void SetEnabled(bool enabled);

  // Raised through RunEventHandler: an error escaping it is reported and the timer goes on.
  // An event that comes while the previous one is still running (inside a modal window it
  // opened) is skipped.
  void OnTimer(std::function<void()> handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tessoma
