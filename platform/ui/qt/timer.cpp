#include "platform/ui/timer.h"

#include <QTimer>

#include "platform/com/error.h"
#include "platform/ui/application.h"
#include "platform/ui/msgbox.h"

namespace tessoma {

struct Timer::Impl {
  QTimer timer;
};

Timer::Timer(int intervalMilliseconds, std::function<void()> tick) : impl_(std::make_unique<Impl>()) {
  if (!Application::Exists()) Raise(err::kInvalidCall, u"A timer needs the application");
  QObject::connect(&impl_->timer, &QTimer::timeout, &impl_->timer, [tick = std::move(tick)] { RunEventHandler(tick); });
  impl_->timer.start(intervalMilliseconds);
}

Timer::~Timer() = default;

}  // namespace tessoma
