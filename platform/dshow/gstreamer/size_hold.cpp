/*
 * Keeps a paused pipeline paused until it is taken, released or timed out. Callers and the Watch
 * thread meet in held_ under lock_, and whoever clears it decides the pipeline's next state.
 */
#include "platform/dshow/gstreamer/size_hold.h"

namespace tessoma::dshow {

SizeHold::~SizeHold() { Shutdown(); }

void SizeHold::Hold(GstState stopped) {
  std::lock_guard guard(lock_);
  held_ = true;
  stopped_ = stopped;
  until_ = std::chrono::steady_clock::now() + kLimit;
  // One thread serves later holds too; a new Hold just moves the deadline.
  if (!timer_.joinable() && !stopping_) timer_ = std::thread([this] { Watch(); });
  changed_.notify_all();
}

bool SizeHold::Take() {
  std::lock_guard guard(lock_);
  const bool was = held_;
  held_ = false;
  return was;
}

void SizeHold::Release() {
  GstState stopped = GST_STATE_READY;
  {
    std::lock_guard guard(lock_);
    if (!held_) return;
    held_ = false;
    stopped = stopped_;
  }
  gst_element_set_state(pipeline_, stopped);
}

void SizeHold::Shutdown() {
  Release();
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    changed_.notify_all();
  }
  // Joined without the lock, which Watch needs in order to leave its loop.
  if (timer_.joinable()) timer_.join();
}

void SizeHold::Watch() {
  std::unique_lock guard(lock_);
  while (!stopping_) {
    if (!held_) {
      changed_.wait(guard);
      continue;
    }
    // The clock is checked again because a new Hold may have moved until_ during the wake-up.
    if (changed_.wait_until(guard, until_) == std::cv_status::timeout && held_ &&
        std::chrono::steady_clock::now() >= until_) {
      // Under the lock, so a Run taking the hold meanwhile finds it gone and a stopped pipeline.
      held_ = false;
      gst_element_set_state(pipeline_, stopped_);
    }
  }
}

}  // namespace tessoma::dshow
