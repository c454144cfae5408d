/*
 * Runs a handler on a QTimer while the timer is enabled and its interval is above zero. The
 * setters store their value and leave Apply to start or stop the QTimer, so they can come in
 * either order.
 */
#include "platform/ui/timer.h"

#include <QTimer>

#include "platform/com/error.h"
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/types.h"

namespace tessoma {

struct Timer::Impl {
  QTimer timer;
  std::int32_t interval = 0;
  bool enabled = false;
  bool running = false;  // inside the handler
  std::function<void()> handler;

  // start() on a running QTimer begins the wait afresh, so setting the interval of a ticking timer
  // restarts its count. Enabled with interval 0, it stays idle until a positive interval is set.
  void Apply() {
    if (enabled && interval > 0)
      timer.start(interval);
    else
      timer.stop();
  }
};

Timer::Timer() {
  if (!Application::Exists()) Raise(err::kInvalidCall, u"A timer needs the application");
  impl_ = std::make_unique<Impl>();
  QObject::connect(&impl_->timer, &QTimer::timeout, &impl_->timer, [impl = impl_.get()] {
    // A handler that runs a nested event loop, such as a message box, can see further timeouts;
    // those ticks are dropped, not queued.
    if (impl->running || !impl->handler) return;
    impl->running = true;
    RunEventHandler(impl->handler);
    impl->running = false;
  });
}

Timer::Timer(std::int32_t intervalMilliseconds, std::function<void()> tick) : Timer() {
  OnTimer(std::move(tick));
  SetInterval(intervalMilliseconds);
  SetEnabled(true);
}

Timer::~Timer() = default;

std::int32_t Timer::Interval() const { return impl_->interval; }

void Timer::SetInterval(std::int32_t milliseconds) {
  if (milliseconds < 0) Raise(kInvalidPropertyValue, u"Invalid property value");
  impl_->interval = milliseconds;
  impl_->Apply();
}

bool Timer::Enabled() const { return impl_->enabled; }

void Timer::SetEnabled(bool enabled) {
  impl_->enabled = enabled;
  impl_->Apply();
}

void Timer::OnTimer(std::function<void()> handler) { impl_->handler = std::move(handler); }

}  // namespace tessoma
